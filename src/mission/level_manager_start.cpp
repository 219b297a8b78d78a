// Mission control from the scene load until the player can shoot: the level start, the
// story's opening cutscene, the statement popups, the level-mode briefing, the cross-fade when
// play starts, the tutorial, and the closing cutscene of a story level.
#include <vector>

#include "kit/InputState.h"
#include "kit/LookController.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "mission/GuiFunctions.h"
#include "mission/LevelMission.h"
#include "mission/MissionScene.h"
#include "mission/SoundContainer.h"
#include "mission/Tutorials.h"
#include "mission/level_manager.h"
#include "platform/media/Light.h"
#include "platform/media/TimelinePlayer.h"
#include "platform/ui/CanvasGroup.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
using namespace sceneops;

namespace {
// Copies position and rotation but not scale. Does nothing when either object is missing, so
// callers can pass the result of an entry() lookup without checking it first.
void copyPose(GameObject* from, GameObject* to) {
    if (!from || !to) return;
    to->transform().setPosition(from->transform().position());
    to->transform().setRotation(from->transform().rotation());
}
}  // namespace

// ---- 1. level start ---------------------------------------------------------------------------

void LevelManager::Start() {
    Runtime& rt = runtime();
    StoredSettings& store = rt.settings();
    rt.platform().orientation = ScreenOrientation::LandscapeLeft;
    storylevel = stored::storyLevel(store);
    log("Story Level" + std::to_string(storylevel));
    questId = stored::quest(store);
    coinsAtStart_ = stored::coins(store);
    if (store.HasKey(keys::Music))
        if (GameObject* m = music.get())
            if (auto* source = m->GetComponent<AudioSource>()) source->setEnabled(false);
    if (auto* gui = GetComponent<GuiFunctions>()) gui->panelAnimOnStart();
    setActive(cfpp, false);
    initialSettings();
    mainCam = rt.FindWithTag("MainCamera");
    QuestID = questId + 1;
    StoryLevelID = storylevel + 1;
    log("STORYLEVEL ID NO " + std::to_string(StoryLevelID));

    if (store.GetInt(keys::PlayTutorial) == 1) {
        setActive(fpsPlayer, true);
        setActive(training, true);
        Tutorial_Yes = true;
        setActive(cfpp, true);
        store.SetInt(keys::PlayTutorial, 0);
    }
    if (tutorial) {
        log("Has Tutorial");
        if (auto* pages = GetComponent<Tutorials>()) pages->tutorialOk();
    } else {
        log("Dnt Have Tutorial");
        questId = stored::quest(store);
        log("ID is " + std::to_string(questId));
    }
    if (Tutorial_Yes) {
        log("set Tutorial");
        if (GameObject* p = player.get()) {
            copyPose(entry(StoryPlayerPos, 0, "StoryPlayerPos"), p);
            TutorialOn();
        }
    }

    if (levelMode()) {
        log("Level Mode");
        setLevelID(questId);
        disableEnemies();
        showMissionArrow(Tutorial_Yes ? -1 : questId);
        // The tutorial is played by day under the city's own sun, whatever mission is stored.
        if (!Tutorial_Yes) lightWithMissionSky(questId);
        // The HUD waits for the statement from the first frame: an advert shown on the way in
        // (a restart's) holds the game still, and with it the statement, for its 5 s.
        if (!Tutorial_Yes) hideHudBehindStatement();
        timeLeft = 1500;
        return;
    }
    // The chapters' targets are not the missions' ones: no mission marker stands in story mode.
    showMissionArrow(-1);
    // The zone groups hold the level-mode missions' people, gunmen among them, and the clocks
    // that bring more of them in; a chapter, like the tutorial, is played without them (the
    // groups' props stay). Their suns are the missions' times of day: a chapter is lit by its
    // own, or by the city's daylight.
    GameObject* chapterSun = storylevel >= 0 && static_cast<size_t>(storylevel) < storySkies.size()
                                 ? storySkies[static_cast<size_t>(storylevel)].get()
                                 : nullptr;
    for (const Ref<GameObject>& group : zoneEnemies)
        if (GameObject* g = group.get())
            for (GameObject* member : std::vector<GameObject*>(g->children()))
                if (member->GetComponentInChildren<NpcController>(true) || member->GetComponentInChildren<TimelinePlayer>(true) ||
                    (member->GetComponent<Light>() && member != chapterSun))
                    member->SetActive(false);
    if (!storyMode()) return;  // no mode stored: the tutorial, if any, runs alone

    if (store.HasKey(keys::StartCutscene)) {
        log("Story Mode Else");
        const StoryRow* row = storyRow(storylevel);
        if (!row) return;
        timeLeft = 1500;
        if (auto* look = rt.FindObjectOfType<LookController>(true)) look->baseRotation = Quat::euler(row->lookRotation);
        if (storylevel == 0)
            QuestInfoPopup();
        else
            StartRoutine(waitforstartCutscene());
        return;
    }

    // The opening cutscene plays; its timeline's end reloads the scene without it.
    setActive(Enemy, false);
    if (AudioSource* m = MainMusic.get()) m->volume = 0.5f;
    log("StoryModeCutscene");
    setActive(Cars, false);
    setActive(civilians, false);
    setActive(StartCutScene, true);
    setActive(FPSmain, false);
    setActive(FPSWeapon, false);
    setActive(FpsCamra, false);
    setActive(FpsPlayer, false);
    setActive(UICanvas, false);
    setActive(NPCObject, false);
    hideGUI();
    if (GameObject* page = entry(TutPNL, 0, "TutPNL")) page->SetActive(false);
}

// Puts the popups into their hidden starting state and looks up the two things other methods rely
// on: the button sound and the coin label.
void LevelManager::initialSettings() {
    setActive(pausePopUp, false);
    setActive(successPopUp, false);
    setActive(failPopUp, false);
    setActive(InfoPopUp, false);
    setActive(questInfoPanel, false);
    setActive(rateUsPopUp, false);
    setActive(failWithSkipPopUp, false);
    setActive(SettingsPopUp, false);
    if (auto* sounds = GetComponent<SoundContainer>()) buttonSound = sounds->buttonSound;
    GameObject* coins = ScorePanel.get();
    // The coin label is the first child of ScorePanel. With no panel or no children Score is null,
    // and Update then skips the balance.
    Score = coins && !coins->children().empty() ? coins->children().front() : nullptr;
}

// ---- 2. end of the opening cutscene ----------------------------------------------------------

void LevelManager::OnPlayableDirectorStopped(TimelinePlayer& director) {
    // The comparison decides just whether to log. The code below runs for whichever director is
    // passed in, so binding this handler to another timeline reloads the scene as well.
    if (&director == playableDirector.get()) log("Timeline on " + director.gameObject().name + " has stopped");
    StoredSettings& store = runtime().settings();
    // Both keys must be written before LoadScene, since the reloaded Start reads them: the first
    // skips the opening cutscene, the second keeps the tutorial from starting.
    store.SetInt(keys::StartCutscene, 1);
    store.SetInt(keys::PlayTutorial, 0);
    log("Cutscene time 45");
    runtime().LoadScene("MainScene");
}

// The skip buttons set absolute times on the opening cutscene's timeline (seconds).
void LevelManager::skipCutScene01() {
    playButtonSound();
    // The target does not depend on the current time, so a press after 22.05 seconds moves the
    // timeline back to that point.
    if (TimelinePlayer* d = playableDirector.get()) d->SetTime(22.05f);
}

void LevelManager::skipCutScene02() {
    playButtonSound();
    if (TimelinePlayer* d = playableDirector.get()) d->SetTime(51.0f);
}

void LevelManager::skipCutScene03() {
    playButtonSound();
    if (TimelinePlayer* d = playableDirector.get()) d->SetTime(66.0f);
}

// ---- 3. statement popups -----------------------------------------------------------------------

void LevelManager::showLevelInfo(std::string missionText) {
    hideHudBehindStatement();
    setActive(InfoPopUp, true);
    setText(objectOf(InfoPopUp), missionText);
    // Freezing game time also holds the countdown in Update, which subtracts deltaTime.
    // AfterStartok sets the scale back to 1.
    runtime().time().setTimeScale(0, "mission control");
    if (!tutorial) showMRec();
}

// The HUD waits behind the statement as it does behind every other popup, which also keeps
// the MRec beside the popup clear of the target panel.
void LevelManager::hideHudBehindStatement() { hideGUI(); }

// Unlike showLevelInfo, this popup leaves the time scale as it is.
void LevelManager::QuestInfoPopup() {
    log("StoryModeInfo");
    hideHudBehindStatement();
    setActive(InfoPopUp, true);
    // The cast turns a negative level into a huge index that fails the size comparison, so the
    // text array is never read out of range. With no matching text the label keeps what it had.
    if (storyRow(storylevel) && static_cast<size_t>(storylevel) < storyText.size())
        setText(Storyinfo, storyText[static_cast<size_t>(storylevel)]);
    showMRec();
}

// ---- 4. OK of the statement popup --------------------------------------------------------------

void LevelManager::AfterStartok() {
    playButtonSound();
    runtime().time().setTimeScale(1, "mission control");
    hideGUI();
    if (levelMode()) {
        // The briefing: the mission's instructor panel under the briefing camera.
        setActive(secCamera, true);
        StartRoutine(Fading());
        hideMRec();
        setActive(InfoPopUp, false);
        setActive(afterOKPanel, true);
        if (questId >= 0 && questId < kLevelCount) {
            if (GameObject* brief = entry(InstructorPanel, questId, "InstructorPanel")) brief->SetActive(true);
            copyPose(entry(cameraPosition, questId, "cameraPosition"), secCamera.get());
            showZoneStill(questId);
        }
        yes = true;
        no = false;
        sendLevelEvent("Start_Level_No");
        return;
    }
    if (!storyMode()) return;
    // Story mode: play starts at once.
    setActive(black, true);
    StartRoutine(Fading());
    setStoryQuest();
    runtime().time().setTimeScale(1, "mission control");
    setActive(InfoPopUp, false);
    setHud(true);
    setActive(Enemy, false);
    setCanvasEnabled(mainCanvas, true);
    StartRoutine(FireOn());
    if (storylevel == 4) StartRoutine(Personoff());
    if (storylevel == 0) {
        setActive(Cars, false);
        setActive(civilians, false);
    }
    timeLeft = 140;
    sendLevelEvent("Start_Level_No");
    log("Story Level == " + std::to_string(StoryLevelID));
    hideMRec();
}

void LevelManager::setStoryQuest() {
    GameObject* p = player.get();
    if (!p) return;
    if (const StoryRow* row = storyRow(storylevel)) {
        copyPose(entry(StoryPlayerPos, row->vantagePoint, "StoryPlayerPos"), p);
        if (GameObject* m = entry(StoryQuest, storylevel, "StoryQuest")) {
            m->SetActive(true);
            showStoryTargets(m);
        }
    }
    DoSpecialAtttack(0);
}

void LevelManager::StoryQuestSuccess() {
    killcounter = 0;
    missionWon();
    StartRoutine(waittoOnCutscene());
}

// ---- 5. start button of the briefing -----------------------------------------------------------

void LevelManager::StartOk() {
    playButtonSound();
    log("Level " + std::to_string(QuestID));
    setActive(black, true);
    StartRoutine(Fading());
    if (questId == 1) setActive(Cars, false);
    if (questId == 0) setActive(lvl1Car, false);
    const LevelMission* catalogue = mission();
    timeLeft = catalogue ? catalogue->timeLimit() : 150;
    setActive(Enemy, false);
    setActive(secCamera, false);
    releaseZone();
    setLevelID(questId);
    runtime().time().setTimeScale(1, "mission control");
    setHud(true);
    setCanvasEnabled(mainCanvas, true);
    StartRoutine(FireOn());
    for (const Ref<GameObject>& o : cutSceneElements) setActive(o, false);
    setActive(afterOKPanel, false);
    IsCutSceneRunning = false;
    if (!runtime().settings().HasKey(keys::firstTime)) runtime().settings().SetInt(keys::firstTime, 1);
    hideMRec();
}

// ---- 7. tutorial ---------------------------------------------------------------------------------

void LevelManager::TutorialOn() {
    hideGUI();
    // The training shoot aims like a mission: the open view keeps its crosshair (it stands on
    // the scope's canvas, which the hidden HUD does not take with it).
    setActive(crosshair, true);
    // ... and is played: the keys and drags act though the HUD is hidden.
    if (InputState* in = inputState()) in->playControls = true;
    StartRoutine(waittoon());
    setActive(cfpp, false);
}

void LevelManager::Tut() {
    Tutorial_Yes = false;
    setActive(cfpp, false);
    runtime().LoadScene("InAppPurchase");
}

// ---- 8. routines -----------------------------------------------------------------------------------

Routine LevelManager::waitforstartCutscene() {
    hideGUI();
    const StoryRow* row = storyRow(storylevel);
    // A negative openingCutscene means the level has none, and the popup then appears without a
    // wait.
    if (row && row->openingCutscene >= 0) {
        setActive(Cars, false);
        if (row->openingHidesCivilians) setActive(civilians, false);
        GameObject* scene = entry(StoryModeCutScene, row->openingCutscene, "StoryModeCutScene");
        // The object may be destroyed during the wait, so a Ref is kept across co_await and not
        // the raw pointer.
        Ref<GameObject> cutscene = scene;
        if (scene) scene->SetActive(true);
        co_await wait(row->openingHold);
        setActive(cutscene, false);
    }
    QuestInfoPopup();
}

// The delay argument is ignored. A missing mission still shows the popup, with an empty statement.
Routine LevelManager::waitForCutScene(float /*delay*/) {
    co_await wait(1e-9);  // in effect the next frame
    LevelMission* catalogue = mission();
    showLevelInfo(catalogue ? catalogue->quest : std::string());
}

// Page 1 opens the tutorial. From there zoomIn shows page 0, Fire page 2 and zoomOut page 3;
// Reload closes that, and WaitForCong shows page 4.
Routine LevelManager::waittoon() {
    co_await wait(2.0);
    if (GameObject* page = entry(TutPNL, 1, "TutPNL")) page->SetActive(true);
}

// Covers the screen at full opacity, holds it for about a second, then hands over to FadingOut.
// The overlay is activated first and its alpha set after a wait, through the Ref because it may
// have gone by then.
Routine LevelManager::Fading() {
    Ref<GameObject> overlay = objectOf(FadeImage);
    setActive(overlay, true);
    co_await wait(0);
    if (GameObject* o = overlay.get())
        if (auto* group = o->GetComponent<CanvasGroup>()) group->alpha = 1;
    co_await wait(0);
    co_await wait(0);
    co_await wait(0);
    co_await wait(1.0);
    StartRoutine(FadingOut());
}

Routine LevelManager::FadingOut() {
    Ref<GameObject> overlay = objectOf(FadeImage);
    // A set of 0 or more is assigned directly; a negative one means the change in add is applied.
    // FadingOut thus steps through 0.7, 0.4, 0.1 and about 0 over 0.6 seconds. The lambda refers
    // to overlay, which lives in the coroutine frame and so outlasts the waits.
    auto alpha = [&overlay](float set, float add) {
        if (GameObject* o = overlay.get())
            if (auto* group = o->GetComponent<CanvasGroup>()) group->alpha = set >= 0 ? set : group->alpha + add;
    };
    // The black cover goes while the overlay is still opaque, so the scene is not revealed before
    // the fade starts.
    setActive(black, false);
    alpha(0.7f, 0);
    co_await wait(0.2);
    alpha(-1, -0.3f);
    co_await wait(0.2);
    alpha(-1, -0.3f);
    co_await wait(0.2);
    alpha(-1, -0.1f);
    setActive(overlay, false);
}

Routine LevelManager::FireOn() {
    co_await wait(1.0);
    // Under the arrival's fly-in the touch controls wait for the HUD, which brings them.
    if (InputState* in = inputState(); in && !in->playControls) co_return;
    setActive(cfpp, true);
}

Routine LevelManager::Personoff() {
    co_await wait(1.0);
    setActive(secBadBoy, false);
}

// Closes a story level. The waits add up to three seconds before the closing cutscene: two after
// the last event, half a second after the HUD goes, and half a second after the rig goes.
Routine LevelManager::waittoOnCutscene() {
    co_await wait(2.0);
    // Zoom is cleared while the weapon and camera are still active, before the rig is switched off
    // below.
    clearZoomAfterShot();
    hideGUI();
    co_await wait(0.5);
    setActive(FPSWeapon, false);
    setActive(FpsCamra, false);
    setActive(FpsPlayer, false);
    setActive(UICanvas, false);
    setActive(NPCObject, false);
    co_await wait(0.5);
    // Without a row no cutscene is shown, but waitforCutscene still runs and opens the success
    // popup at once.
    if (const StoryRow* row = storyRow(storylevel)) {
        if (GameObject* m = entry(StoryQuest, storylevel, "StoryQuest")) m->SetActive(false);
        // Opening and closing cutscenes share the StoryModeCutScene array, so both row indices
        // refer to the same list.
        if (GameObject* c = entry(StoryModeCutScene, row->closingCutscene, "StoryModeCutScene")) c->SetActive(true);
        if (storylevel == 4) setActive(Q5PoliceScene, false);
    }
    StartRoutine(waitforCutscene());
}

Routine LevelManager::waitforCutscene() {
    if (const StoryRow* row = storyRow(storylevel)) co_await wait(row->closingHold);
    successPopup();
}

// Started by Reload, the last tutorial action. The congratulation page appears after three
// seconds, and the scene changes three seconds later.
Routine LevelManager::WaitForCong() {
    co_await wait(3.0);
    if (GameObject* page = entry(TutPNL, 4, "TutPNL")) page->SetActive(true);
    co_await wait(3.0);
    runtime().LoadScene("InAppPurchase");
}

// After half a second the time scale drops to 0 and stays there until other code raises it, such
// as TimingOne or the OK buttons.
Routine LevelManager::stopTime() {
    co_await wait(0.5);
    runtime().time().setTimeScale(0, "mission control");
}

Routine LevelManager::TimingOne() {
    co_await wait(1.0);
    runtime().time().setTimeScale(1, "mission control");
}

void LevelManager::startStopTime() { StartRoutine(stopTime()); }
void LevelManager::startTimingOne() { StartRoutine(TimingOne()); }

}  // namespace scope
