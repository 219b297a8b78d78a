// Mission control: the type description, the engine moments, the level-mode mission set-up
// (catalogue, vantage point, zone groups, target panel) and the small helpers every other
// part of the controller uses.
#include "mission/level_manager.h"

#include <algorithm>

#include "ads/AnalyticsEvents.h"
#include "ads/MaxSDKManager.h"
#include "kit/InputState.h"
#include "kit/PersonFigure.h"
#include "kit/PlayerController.h"
#include "mission/LevelMission.h"
#include "mission/MissionScene.h"
#include "platform/media/Animator.h"
#include "platform/media/Light.h"
#include "platform/media/MeshRenderer.h"
#include "platform/ui/UIRect.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(LevelManager);
using namespace sceneops;

// Binds members to the strings that scene data, buttons, timelines and scripts use, so changing a
// string also means changing its users. Two operations are bound under another name than their
// method: "stopTime" and "TimingOne" lead to startStopTime and startTimingOne, because the methods
// with those names are private routines.
void LevelManager::describe(TypeBuilder<LevelManager>& t) {
    // Scene-set fields, in declared order (private state is not scene data).
    t.field("levelID", &LevelManager::levelID).atLeast(0)
        .field("tempLevelID", &LevelManager::tempLevelID)
        .field("player", &LevelManager::player)
        .field("startLevel", &LevelManager::startLevel)
        .field("counter", &LevelManager::counter).atLeast(0)
        .field("Amount", &LevelManager::Amount).unit("kills").atLeast(0)
        .field("TargetPanel", &LevelManager::TargetPanel)
        .field("targetPanelPositions", &LevelManager::targetPanelPositions)
        .field("zoneEnemies", &LevelManager::zoneEnemies)
        .field("playerPositions", &LevelManager::playerPositions)
        .field("cfpp", &LevelManager::cfpp)
        .field("animals", &LevelManager::animals)
        .field("tutorial", &LevelManager::tutorial)
        .field("cutsceneCam", &LevelManager::cutsceneCam)
        .field("mainCam", &LevelManager::mainCam)
        .field("map", &LevelManager::map)
        .field("targetPanel", &LevelManager::targetPanel)
        .field("mainCanvas", &LevelManager::mainCanvas)
        .field("questId", &LevelManager::questId).atLeast(0)
        .field("canvas", &LevelManager::canvas)
        .field("panel", &LevelManager::panel)
        .field("pausePopUp", &LevelManager::pausePopUp)
        .field("SettingsPopUp", &LevelManager::SettingsPopUp)
        .field("InfoPopUp", &LevelManager::InfoPopUp)
        .field("successPopUp", &LevelManager::successPopUp)
        .field("rateUsPopUp", &LevelManager::rateUsPopUp)
        .field("failPopUp", &LevelManager::failPopUp)
        .field("fpsPlayer", &LevelManager::fpsPlayer)
        .field("ScorePanel", &LevelManager::ScorePanel)
        .field("questInfoPanel", &LevelManager::questInfoPanel)
        .field("failWithSkipPopUp", &LevelManager::failWithSkipPopUp)
        .field("delayForPopUps", &LevelManager::delayForPopUps).unit("s").atLeast(0)
        .field("timeLeft", &LevelManager::timeLeft).unit("s")
        .field("timerLabel", &LevelManager::timerLabel)
        .field("timerLabel1", &LevelManager::timerLabel1)
        .field("cutSceneElements", &LevelManager::cutSceneElements)
        .field("healthShadow", &LevelManager::healthShadow)
        .field("healthtext", &LevelManager::healthtext)
        .field("crosshair", &LevelManager::crosshair)
        .field("AmmoPanel", &LevelManager::AmmoPanel)
        .field("music", &LevelManager::music)
        .field("IsCutSceneRunning", &LevelManager::IsCutSceneRunning)
        .field("SuccessImg", &LevelManager::SuccessImg)
        .field("TutPNL", &LevelManager::TutPNL)
        .field("secCamera", &LevelManager::secCamera)
        .field("yes", &LevelManager::yes)
        .field("no", &LevelManager::no)
        .field("InstructorPanel", &LevelManager::InstructorPanel)
        .field("afterOKPanel", &LevelManager::afterOKPanel)
        .field("Tutorial_Yes", &LevelManager::Tutorial_Yes)
        .field("FadeImage", &LevelManager::FadeImage)
        .field("Cars", &LevelManager::Cars)
        .field("arrow", &LevelManager::arrow)
        .field("briefingMarkers", &LevelManager::briefingMarkers)
        .field("FPSWeapon", &LevelManager::FPSWeapon)
        .field("StartCutScene", &LevelManager::StartCutScene)
        .field("FPSmain", &LevelManager::FPSmain)
        .field("FpsCamra", &LevelManager::FpsCamra)
        .field("FpsPlayer", &LevelManager::FpsPlayer)
        .field("UICanvas", &LevelManager::UICanvas)
        .field("NPCObject", &LevelManager::NPCObject)
        .field("QuestID", &LevelManager::QuestID).atLeast(0)
        .field("playableDirector", &LevelManager::playableDirector)
        .field("cameraPosition", &LevelManager::cameraPosition)
        .field("civilians", &LevelManager::civilians)
        .field("storylevel", &LevelManager::storylevel).atLeast(0)
        .field("StoryQuest", &LevelManager::StoryQuest)
        .field("Storyinfo", &LevelManager::Storyinfo)
        .field("storyText", &LevelManager::storyText)
        .field("StoryPlayerPos", &LevelManager::StoryPlayerPos)
        .field("storySkies", &LevelManager::storySkies)
        .field("Enemy", &LevelManager::Enemy)
        .field("lvl1Car", &LevelManager::lvl1Car)
        .field("killcounter", &LevelManager::killcounter).unit("kills").atLeast(0)
        .field("StoryModeCutScene", &LevelManager::StoryModeCutScene)
        .field("MainMusic", &LevelManager::MainMusic)
        .field("Next", &LevelManager::Next)
        .field("StoryModeCivilian", &LevelManager::StoryModeCivilian)
        .field("black", &LevelManager::black)
        .field("InfoText", &LevelManager::InfoText)
        .field("training", &LevelManager::training)
        .field("StoryLevelID", &LevelManager::StoryLevelID).atLeast(0)
        .field("secBadBoy", &LevelManager::secBadBoy)
        .field("Guitrue", &LevelManager::Guitrue)
        .field("Q5PoliceScene", &LevelManager::Q5PoliceScene)
        .field("stars", &LevelManager::stars)
        .field("rateBtn", &LevelManager::rateBtn)
        .field("commentBtn", &LevelManager::commentBtn)
        .field("mailto", &LevelManager::mailto)
        .field("subject", &LevelManager::subject)
        .field("body", &LevelManager::body)
        .field("failReasonLabels", &LevelManager::failReasonLabels)
        .field("rewardLabel", &LevelManager::rewardLabel);

    // Operations that buttons, timelines and scripts call by name.
    t.op("setLevelID", &LevelManager::setLevelID)
        .op("disableEnemies", &LevelManager::disableEnemies)
        .op("resetEnemies", &LevelManager::resetEnemies)
        .op("QuestInfoPopup", &LevelManager::QuestInfoPopup)
        .op("showLevelInfo", &LevelManager::showLevelInfo)
        .op("AfterStartok", &LevelManager::AfterStartok)
        .op("StartOk", &LevelManager::StartOk)
        .op("setStoryQuest", &LevelManager::setStoryQuest)
        .op("skipCutScene01", &LevelManager::skipCutScene01)
        .op("skipCutScene02", &LevelManager::skipCutScene02)
        .op("skipCutScene03", &LevelManager::skipCutScene03)
        .op("TutorialOn", &LevelManager::TutorialOn)
        .op("Tut", &LevelManager::Tut)
        .op("showGUI", &LevelManager::showGUI)
        .op("hideGUI", &LevelManager::hideGUI)
        .op("targetKilled", &LevelManager::targetKilled)
        .op("escapedTarget", &LevelManager::escapedTarget)
        .op("outOfAmmo", &LevelManager::outOfAmmo)
        .op("GameOver", &LevelManager::GameOver)
        .op("DoSpecialAtttack", &LevelManager::DoSpecialAtttack)
        .op("successPopup", &LevelManager::successPopup)
        .op("OnSuccess", &LevelManager::OnSuccess)
        .op("OnFailed", &LevelManager::OnFailed)
        .op("questProgression", &LevelManager::questProgression)
        .op("openNextLevel", &LevelManager::openNextLevel)
        .op("startNext", &LevelManager::startNext)
        .op("PauseMenu", &LevelManager::PauseMenu)
        .op("Resume", &LevelManager::Resume)
        .op("OnPause", &LevelManager::OnPause)
        .op("Settings", &LevelManager::Settings)
        .op("SettingsOk", &LevelManager::SettingsOk)
        .op("OnChangeSettings", &LevelManager::OnChangeSettings)
        .op("InfoPanel", &LevelManager::InfoPanel)
        .op("OpenInfoPanel", &LevelManager::OpenInfoPanel)
        .op("close", &LevelManager::close)
        .op("openCloseTargetPanel", &LevelManager::openCloseTargetPanel)
        .op("panelAnimOnStart", &LevelManager::panelAnimOnStart)
        .op("Home", &LevelManager::Home)
        .op("Restart", &LevelManager::Restart)
        .op("nextLevel", &LevelManager::nextLevel)
        .op("skipLevel", &LevelManager::skipLevel)
        .op("RateUs", &LevelManager::RateUs)
        .op("RateUsForFail", &LevelManager::RateUsForFail)
        .op("StarsSelection", &LevelManager::StarsSelection)
        .op("RateFun", &LevelManager::RateFun)
        .op("CommentFun", &LevelManager::CommentFun)
        .op("SendEmail", &LevelManager::SendEmail)
        .op("showNative", &LevelManager::showNative)
        .op("hidebaner", &LevelManager::hidebaner)
        .op("nativeBanner", &LevelManager::nativeBanner)
        .op("Fire", &LevelManager::Fire)
        .op("Fire_on", &LevelManager::Fire_on)
        .op("zoom", &LevelManager::zoom)
        .op("zoomIn", &LevelManager::zoomIn)
        .op("zoomOut", &LevelManager::zoomOut)
        .op("Reload", &LevelManager::Reload)
        .op("ScopeOff", &LevelManager::ScopeOff)
        .op("stopTime", &LevelManager::startStopTime)
        .op("TimingOne", &LevelManager::startTimingOne);
}

// ---- moments ------------------------------------------------------------------------------

void LevelManager::Awake() { inst = this; }

namespace {
// The controller's listener on the opening cutscene's stopped event; a named type so that
// OnDisable can find and remove exactly this controller's entry again.
struct DirectorListener {
    Ref<LevelManager> owner;
    std::function<void(LevelManager&, TimelinePlayer&)> call;
    void operator()(TimelinePlayer& d) const {
        if (LevelManager* m = owner.get()) call(*m, d);
    }
};
}  // namespace

// Adds one entry per enable, which OnDisable takes out again. Without that pairing, a controller
// switched off and on would answer one stop of the cutscene twice.
void LevelManager::OnEnable() {
    TimelinePlayer* director = playableDirector.get();
    if (!director) return;
    // OnPlayableDirectorStopped is private and DirectorListener is not a member, so the call is
    // handed in as a lambda written inside a member function, where access is allowed.
    director->stopped.push_back(DirectorListener{
        this, [](LevelManager& m, TimelinePlayer& d) { m.OnPlayableDirectorStopped(d); }});
}

void LevelManager::OnDisable() {
    // The 300 x 250 advert stands beside the level's popups: however the level is left (a
    // skip, a video's reward, home) it does not stay over the next screen.
    hideMRec();
    TimelinePlayer* director = playableDirector.get();
    if (!director) return;
    auto& ls = director->stopped;
    // Two std::function objects cannot be compared, but target gives back the stored object if it
    // has the asked type and null otherwise. Listeners of other types, and those owned by another
    // controller, therefore stay in the list.
    std::erase_if(ls, [this](const std::function<void(TimelinePlayer&)>& f) {
        const auto* l = f.target<DirectorListener>();
        return l && l->owner == this;
    });
}

// ---- mission set-up -----------------------------------------------------------------------

void LevelManager::setLevelID(int id) {
    // An id that the catalogue rejects still goes through setLevelProperties and the special
    // attack step, but the previous targets, counts and restriction are kept and the panel is not
    // listed again.
    levelID = id;
    LevelMission* catalogue = mission();
    const bool found = catalogue && catalogue->setQuest(id);
    setLevelProperties(id);
    if (found) {
        startLevel = true;
        // `target` and Amount are shared pointers, so the controller takes hold of the catalogue's
        // lists instead of copying them, and a count lowered through Amount is lowered for each
        // holder of that list. showTargets dereferences both, so neither may be null.
        target = catalogue->targets;
        Amount = catalogue->Amount;
        restriction = catalogue->restriction;
        showTargets();
    }
    if (!Amount->empty()) DoSpecialAtttack(0);
}

// The flags decide what a set-up does. With Tutorial_Yes the player goes to vantage point 5
// whatever the quest. Otherwise, with `yes`, the player goes to the quest's own point and its zone
// wakes. With neither, nobody is moved and no group is woken; the map is shown and, while `no` is
// set, the statement routine starts.
void LevelManager::setLevelProperties(int quest) {
    if (Tutorial_Yes) {
        log("set Tutorial");
        if (GameObject* p = player.get()) {
            if (GameObject* vantage = entry(playerPositions, 5, "playerPositions")) {
                p->transform().setPosition(vantage->transform().position());
                p->transform().setRotation(vantage->transform().rotation());
            }
            TutorialOn();
        }
    } else if (yes) {
        log("set Player");
        GameObject* vantage = entry(playerPositions, quest, "playerPositions");
        if (GameObject* p = player.get(); p && vantage) {
            const Quat view = vantage->transform().rotation();
            p->transform().setPosition(vantage->transform().position());
            if (GameObject* cam = FpsCamra.get()) cam->transform().setRotation(view);
            p->transform().setRotation(view);
            // The rifle hangs under the camera and points where it looks. Turning it to the
            // vantage's rotation in the world, under a camera the player's turn had just carried
            // further, left it aimed off to the side by the player's old heading.
            if (GameObject* weapon = FPSWeapon.get()) {
                GameObject* cam = FpsCamra.get();
                weapon->transform().setRotation(cam ? cam->transform().rotation() : view);
            }
        }
        activatingEnemies(quest);
        // activatingEnemies has already logged a missing group, so the lookup here is silent. Once
        // the people are detached, switching the group no longer reaches them, so it has to be
        // woken before this step.
        if (quest >= 0 && static_cast<size_t>(quest) < zoneEnemies.size()) separateChildEnemies(zoneEnemies[quest].get());
    }
    setActive(map, true);
    if (no && !Tutorial_Yes) StartRoutine(waitForCutScene(0));
}

void LevelManager::showTargets() { listTargets(*target, *Amount); }

// Fills the panel from parallel lists: counts[i] belongs to names[i], and panelPlace is the next
// free slot. With names Guard, Driver, Boss and counts 2, 0, 1, Guard goes to slot 0 showing 2,
// Driver is switched off and takes no slot, and Boss goes to slot 1 showing 1. A name without a
// matching child is passed over; a child that is not named stays as it was.
void LevelManager::listTargets(const std::vector<std::string>& names, const std::vector<std::int32_t>& counts) {
    GameObject* panelRoot = TargetPanel.get();
    if (panelRoot) {
        for (size_t i = 0; i < names.size(); ++i) {
            // A copy: nothing here reparents, but the child list must not move under the loop.
            const std::vector<GameObject*> kinds = panelRoot->children();
            for (GameObject* kind : kinds) {
                if (kind->name != names[i]) continue;
                const std::int32_t left = i < counts.size() ? counts[i] : 0;
                // A kind taken down leaves the list; the ones left close up.
                kind->SetActive(left > 0);
                if (left <= 0) continue;
                // A missing slot is logged and leaves the entry where it stands, but its count is
                // still written and the slot number is still used up.
                if (GameObject* slot = entry(targetPanelPositions, panelPlace, "targetPanelPositions")) {
                    kind->transform().localPosition = slot->transform().localPosition;
                    // UI elements are laid out by their rectangles, so the slot's place is
                    // copied there as well.
                    auto* to = kind->GetComponent<UIRect>();
                    auto* from = slot->GetComponent<UIRect>();
                    if (to && from) {
                        to->anchorMin = from->anchorMin;
                        to->anchorMax = from->anchorMax;
                        to->pivot = from->pivot;
                        to->position = from->position;
                    }
                }
                setText(kind, std::to_string(left));
                panelPlace += 1;
            }
        }
    }
    // Reset even without a panel, so the next listing starts at slot 0 again; panelPlace is a
    // member but carries nothing from one call to the next.
    panelPlace = 0;
}

void LevelManager::showStoryTargets(GameObject* chapter) {
    // A chapter has no catalogue entry: its targets are the people of its quest group, listed
    // by kind (the scene name) in the order they first appear, with how many of each.
    if (!chapter) return;
    // Children Guard, Boss, Guard give names Guard, Boss and counts 2, 1: the third child is found
    // at index 0 and raises that count.
    std::vector<std::string> names;
    std::vector<std::int32_t> counts;
    for (GameObject* person : chapter->children()) {
        auto at = std::find(names.begin(), names.end(), person->name);
        if (at == names.end()) {
            names.push_back(person->name);
            counts.push_back(1);
        } else {
            counts[static_cast<size_t>(at - names.begin())] += 1;
        }
    }
    // Entry i of storyLeft_ counts the kind in entry i of storyKinds_, so the two must be changed
    // together. A null chapter has returned above and leaves the previous lists in place.
    storyKinds_ = names;
    storyLeft_ = counts;
    listTargets(names, counts);
}


void LevelManager::separateChildEnemies(GameObject* enemies) {
    if (!enemies) return;
    // Copied because SetParent takes each person out of the group's own child list; a loop over
    // the live list could skip people or run past its end.
    const std::vector<GameObject*> npcs = enemies->children();
    for (GameObject* npc : npcs) npc->transform().SetParent(nullptr, true);
}

void LevelManager::disableEnemies() {
    for (const Ref<GameObject>& group : zoneEnemies)
        if (GameObject* g = group.get()) g->SetActive(false);
}

void LevelManager::activatingEnemies(int quest) {
    if (GameObject* group = entry(zoneEnemies, quest, "zoneEnemies")) group->SetActive(true);
}

// A mission played at dusk or at night has its sun in its zone group, which wakes only when
// play starts; taken out of the group now, it lights the statement and the briefing too.
void LevelManager::lightWithMissionSky(int quest) {
    // Looked up without entry, so a mission that has no group writes no log line here.
    GameObject* group = quest >= 0 && static_cast<size_t>(quest) < zoneEnemies.size() ? zoneEnemies[static_cast<size_t>(quest)].get() : nullptr;
    if (!group) return;
    // A copy again, since SetParent changes the child list. Just direct children that carry a
    // Light themselves are taken out; a light held deeper in the group stays with it.
    const std::vector<GameObject*> children = group->children();
    for (GameObject* c : children)
        if (c->GetComponent<Light>()) c->transform().SetParent(nullptr, true);
}

void LevelManager::showZoneStill(int quest) {
    GameObject* group = quest >= 0 && static_cast<size_t>(quest) < zoneEnemies.size() ? zoneEnemies[static_cast<size_t>(quest)].get() : nullptr;
    // A group already awake is left alone: holding its parts now would stop people who are in
    // play. A second call for the same briefing ends here too.
    if (!group || group->activeSelf()) return;
    std::vector<Component*> parts;
    group->GetComponentsInChildren(parts, true);
    for (Component* c : parts) {
        // What draws a person (its figure, the animator its stance comes from, its meshes)
        // stays on; its mind, its walking, its colliders and the group's clocks wait.
        if (!c->enabled() || componentAs<PersonFigure>(c) || componentAs<Animator>(c) || componentAs<MeshRenderer>(c) ||
            componentAs<Light>(c))
            continue;
        // Parts that the scene had switched off were passed over by the test above, so the list
        // holds just those that were on, and releaseZone will not enable something meant to stay
        // off.
        c->setEnabled(false);
        heldForBriefing_.emplace_back(c);
    }
    // This has to come last: if the group woke before its parts were held, minds, walking and
    // clocks could begin to run.
    group->SetActive(true);
}

// Works from the remembered components, not from the group, so it also reaches people who have
// since been detached. A component that is gone gives null and is skipped. Clearing the list makes
// a second call do nothing.
void LevelManager::releaseZone() {
    for (const Ref<Component>& c : heldForBriefing_)
        if (Component* held = c.get()) held->setEnabled(true);
    heldForBriefing_.clear();
}

// Switches all groups off first; in the opposite order the chosen one would go off again with the
// rest.
void LevelManager::resetEnemies(int quest) {
    disableEnemies();
    activatingEnemies(quest);
}

// ---- helpers --------------------------------------------------------------------------------

GameObject* LevelManager::entry(const std::vector<Ref<GameObject>>& list, int i, const char* field) const {
    // An index outside the list and an entry left empty end alike, with null and a log line.
    // Asking for index 12 of a twelve-entry zoneEnemies logs "LevelManager: the scene sets no
    // zoneEnemies[12]"; `field` serves just that text.
    GameObject* o = i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
    if (!o) log(std::string("LevelManager: the scene sets no ") + field + "[" + std::to_string(i) + "]");
    return o;
}

LevelMission* LevelManager::mission() const { return GetComponent<LevelMission>(); }

InputState* LevelManager::inputState() const {
    GameObject* rig = fpsPlayer.get();
    return rig ? rig->GetComponent<InputState>() : nullptr;
}

PlayerController* LevelManager::playerController() const {
    GameObject* rig = fpsPlayer.get();
    return rig ? rig->GetComponent<PlayerController>() : nullptr;
}

// Read afresh at each call, so a changed setting counts at once. The modes have separate keys, and
// nothing in these two tests keeps both from being true or both false.
bool LevelManager::levelMode() const { return runtime().settings().GetInt(keys::LevelMode) == 1; }
bool LevelManager::storyMode() const { return runtime().settings().GetInt(keys::StoryMode) == 1; }

// The three advert helpers do nothing without a live ad manager, so callers such as OnDisable need
// no test of their own.
void LevelManager::showMRec() {
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleMRecVisibilityShow();
}

void LevelManager::hideMRec() {
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleMRecVisibilityHide();
}

void LevelManager::showInterstitial() {
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ShowInterstitial();
}

void LevelManager::sendLevelEvent(const char* which) {
    AnalyticsEvents::levelEvent(runtime(), which, QuestID, StoryLevelID);
}

void LevelManager::setHud(bool on) {
    setActive(crosshair, on);
    setActive(healthtext, on);
    setActive(healthShadow, on);
    setActive(AmmoPanel, on);
    // The keys and drags act only while the player sees the view and the HUD's controls.
    if (InputState* in = inputState()) in->playControls = on;
}

void LevelManager::hideGUI() {
    setHud(false);
    setActive(cfpp, false);
    setCanvasEnabled(mainCanvas, false);
}

// The mirror of hideGUI. It switches each part on without regard to what was showing before, so a
// part that was off for another reason appears as well.
void LevelManager::showGUI() {
    setHud(true);
    setActive(cfpp, true);
    setCanvasEnabled(mainCanvas, true);
}

void LevelManager::playButtonSound() {
    if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(buttonSound, 1.0f);
}

// Zoom state is kept in both the input state and the player controller, so both are written or
// they would disagree. zoomEnd becomes true here, whereas setScopeFlags(false) makes it false; the
// two are not interchangeable.
void LevelManager::clearZoomAfterShot() {
    if (InputState* in = inputState()) in->SetZoomFlags(false);
    if (PlayerController* pc = playerController()) {
        pc->zoomEnd = true;
        pc->zoomStart = false;
        pc->zoomed = false;
    }
}

void LevelManager::setScopeFlags(bool on) {
    if (InputState* in = inputState()) in->SetZoomFlags(on);
    if (PlayerController* pc = playerController()) {
        pc->zoomEnd = on;
        pc->zoomStart = on;
        pc->zoomed = on;
    }
}

// The returned row belongs to a static table, so the pointer stays valid, but it is null for a
// story level outside the table and must be tested.
const LevelManager::StoryRow* LevelManager::storyRow(int storyLevel) {
    // Values follow the order of StoryRow. Row 1 reads: look rotation (11.675, 162.976, 0),
    // StoryModeCutScene[1] for 4.7 s with civilians hidden, vantage StoryPlayerPos[1], 2 kills
    // required, then StoryModeCutScene[2] and 9 s until the success popup. If kStoryLevelCount
    // grew without a new row, the extra one would be all zeros, and its opening cutscene 0 is a
    // real index, not the -1 for none.
    static const StoryRow rows[kStoryLevelCount] = {
        {{17.828f, -29.559f, 0}, -1, 0.0, false, 0, 2, 0, 8.0},
        {{11.675f, 162.976f, 0}, 1, 4.7, true, 1, 2, 2, 9.0},
        {{26.745f, 88.89f, 0}, 7, 6.9, true, 1, 1, 3, 6.1},
        {{0.98f, 99.934f, 0}, 4, 9.0, true, 2, 1, 5, 6.0},
        {{17.19f, 173.739f, 0}, 6, 7.3, false, 3, 2, 9, 20.0},
    };
    if (storyLevel < 0 || storyLevel >= kStoryLevelCount) return nullptr;
    return &rows[storyLevel];
}

// Turns a quest number into an index of `arrow`, which is not in quest order: quest 5 has
// arrow[6], quest 7 has arrow[5] and quest 8 has arrow[11]. The table agrees with successArrow
// except at 4, 7 and 11, so moving another quest's arrow means changing both.
int LevelManager::missionArrow(int quest) {
    // Missions 4, 7 and 11 have a marker of their own that success leaves standing.
    static const int arrows[kLevelCount] = {0, 1, 2, 3, 4, 6, 7, 5, 11, 12, 13, 8};
    // The table needs a value for each quest: one left out at the end would be filled with 0,
    // which is a real arrow, not with -1.
    if (quest < 0 || quest >= kLevelCount) return -1;
    return arrows[quest];
}

void LevelManager::showMissionArrow(int quest) {
    // The arrows of every mission stand in the one city: only the mission played shows its
    // own, so the player is not sent to a dozen target areas at once.
    for (const Ref<GameObject>& a : arrow)
        if (GameObject* o = a.get()) o->SetActive(false);
    // These markers are indexed by the quest number itself, not through missionArrow: quest 7
    // shows briefingMarkers[7] together with arrow[5]. For -1 no index matches, so each marker
    // goes off.
    for (size_t i = 0; i < briefingMarkers.size(); ++i)
        if (GameObject* o = briefingMarkers[i].get()) o->SetActive(static_cast<int>(i) == quest);
    const int shown = missionArrow(quest);
    // Returning here keeps a plain hide-all call from logging a missing arrow[-1].
    if (shown < 0) return;
    if (GameObject* a = entry(arrow, shown, "arrow")) a->SetActive(true);
}

// Here -1 covers two cases, a quest whose marker stays up and a number outside the table, so a
// caller has to test for it before indexing `arrow`. Quest 8 gives 11, quest 7 gives -1.
int LevelManager::successArrow(int quest) {
    // Missions 4, 7 and 11 have no arrow; the others hide these entries of `arrow`.
    static const int arrows[kLevelCount] = {0, 1, 2, 3, -1, 6, 7, -1, 11, 12, 13, -1};
    if (quest < 0 || quest >= kLevelCount) return -1;
    return arrows[quest];
}

}  // namespace scope
