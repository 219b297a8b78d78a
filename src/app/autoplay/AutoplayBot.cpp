/*
 * Drives one mission from stored settings to a filled-in report. The play loop first sets the
 * mission up and gets through the opening popups. It then repeats one cycle: check for an outcome,
 * check the limits, wait while the rifle or game is busy, reload if the magazine is empty, and
 * otherwise look for a shot. Actions go out as text commands, while decisions come from reading
 * the live scene objects, which are looked up again at each use. Stepping frames also updates the
 * NPC watch list and the frozen-time stamp, so waits should go through the bot's own stepping.
 * Set-up must come first because it resets the counters, clocks and lists that the other steps
 * share.
 */
#include "app/autoplay/AutoplayBot.h"

#include <cmath>
#include <cstdio>

#include "app/script/ScriptPath.h"
#include "combat/BulletCamShot.h"
#include "combat/CharacterDamage.h"
#include "kit/KitHooks.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"
#include "mission/level_manager.h"
#include "platform/ui/Button.h"
#include "state/stored_keys.h"

namespace scope {

namespace {

// NPCs that walk into the scene later (spawners) are picked up by a scan this often (frames).
constexpr uint64_t kRescanFrames = 30;
// Elevations (degrees) tried for the shot into the open sky, highest first: the look limits
// of +-70 degrees are measured from the mission's starting view, which may look down.
constexpr float kSkyElevations[] = {60, 45, 30};
// Yaw steps (degrees) tried for a clear patch of sky.
constexpr float kSkyYawStep = 45;

// Rounds to one decimal for messages, so 2.34 becomes "2.3 s".
std::string seconds(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", s);
    return b;
}

// Null counts as inactive, and so does an object whose parent is switched off, so callers can pass
// optional popups straight in.
bool activeObject(GameObject* o) { return o && o->activeInHierarchy(); }

// Passes an unset image on as null, which activeObject then reads as not shown.
GameObject* objectOf(const Ref<Image>& image) {
    Image* i = image.get();
    return i ? &i->gameObject() : nullptr;
}

// The script path from the scene root, e.g. "/PopupCanvas/InfoPopUp/OkButton".
std::string pathOf(const GameObject& o) {
    std::string path;
    // Climbs from the object to the root, putting each name in front: "/OkButton", then
    // "/InfoPopUp/OkButton", and so on. Siblings that share a name get the same path, so the
    // result may not identify a single object.
    for (const GameObject* p = &o; p; p = p->parent()) path = "/" + p->name + path;
    return path;
}

std::string openObjectives(const LevelManager& lm) {
    std::string s;
    const auto& names = lm.targets();
    const auto& counts = *lm.Amount;
    // Names and counts are parallel lists, and the loop stops at the shorter one, so a length
    // mismatch cannot read past the end.
    for (size_t i = 0; i < names.size() && i < counts.size(); ++i) {
        // A count below 1 is an objective already met. Names {A, B} with counts {0, 2} give "B
        // x2".
        if (counts[i] < 1) continue;
        s += (s.empty() ? "" : ", ") + names[i] + " x" + std::to_string(counts[i]);
    }
    return s.empty() ? "none" : s;
}

}  // namespace

// The hit hook captures this bot's address, which is why the class cannot be copied and why the
// destructor has to disconnect it.
AutoplayBot::AutoplayBot(Runtime& rt, float frameSeconds, std::function<void()> step, BotLimits limits)
    : rt_(rt), cmd_(rt, frameSeconds, std::move(step)), finder_(rt), limits_(limits) {
    // Ahead of the game's own handler, which may kill the NPC and replace it with a corpse.
    hitHook_ = KitHooks::shotHit.connectFirst([this](const ShotHit& shot) {
        GameObject* struck = shot.hit.gameObject;
        // Shots that end on scenery or on nothing are left out, so hits_ counts NPC strikes only.
        if (!struck || !TargetFinder::npcOf(struck)) return;
        ++hits_;
        // Named by the part, not by its damage kind: the special attack makes every part
        // count as a head.
        if (struck->name == "Head") ++headShots_;
    });
}

// Without this, a later shot would call into a destroyed bot.
AutoplayBot::~AutoplayBot() { KitHooks::shotHit.disconnect(hitHook_); }

// Gives null both when there is no manager and when its object is inactive, so callers need only
// one check.
LevelManager* AutoplayBot::level() const {
    LevelManager* lm = LevelManager::inst.get();
    return lm && lm->gameObject().activeInHierarchy() ? lm : nullptr;
}

WeaponController* AutoplayBot::weapon() const {
    WeaponController* w = WeaponController::instance.get();
    return w && w->isActiveAndEnabled() ? w : nullptr;
}

// Prefers the player tied to the active weapon and falls back to a scene search when there is no
// usable weapon or it names no player. The result can still be null.
PlayerController* AutoplayBot::player() const {
    if (WeaponController* w = weapon())
        if (PlayerController* p = w->playerController()) return p;
    return rt_.FindObjectOfType<PlayerController>();
}

void AutoplayBot::note(const std::string& line) { rt_.log().Log("autoplay: " + line); }

// ---- set-up ----------------------------------------------------------------------------------

bool AutoplayBot::setUp(const MissionId& m, std::string& error) {
    // The state of a former run is reset before the mission is even checked, so a rejected mission
    // still reports zero shots, zero damage and no play time.
    mission_ = m;
    blocker_.clear();
    finder_.forget();
    watched_.clear();
    wrongKills_.clear();
    escapes_.clear();
    shots_ = hits_ = headShots_ = 0;
    startHitPoints_ = 0;
    // Far enough in the past that the fire-interval test in busy() cannot hold back the first
    // shot.
    lastShot_ = -1e9;
    frozenSince_ = -1;
    unscaledStart_ = rt_.time().unscaledTime;
    playStart_ = rt_.time().time;
    // Rejected here, before any stored key has been changed.
    if (!m.valid()) {
        error = "there is no " + m.label() + " (quests are 0 to 11, story chapters 0 to 4)";
        return false;
    }
    // The start scene's first frame runs before a level is asked for, as after a launch.
    if (rt_.time().frameCount == 0) stepFrames(1);

    // The armoury's mode buttons and the level select's level buttons store these.
    StoredSettings& store = rt_.settings();
    const std::string n = std::to_string(m.number);
    // Each entry is one command split into words, run in order further down. Quest 3 stores
    // LevelMode 1, StoryMode 0, Quest 3 and the scene name; a story chapter swaps the two mode
    // values and stores StoryLevel instead.
    std::vector<std::vector<std::string>> stores = {
        {"set-key", std::string(keys::LevelMode), "int", m.isStory() ? "0" : "1"},
        {"set-key", std::string(keys::StoryMode), "int", m.isStory() ? "1" : "0"},
        {"delete-key", std::string(keys::PlayTutorial)},
    };
    if (m.isStory()) {
        stores.push_back({"set-key", std::string(keys::StoryLevel), "int", n});
        // The opening cutscene counts as seen: the chapter itself is what is played.
        stores.push_back({"set-key", std::string(keys::StartCutscene), "int", "1"});
    } else {
        stores.push_back({"set-key", std::string(keys::Quest), "int", n});
        stores.push_back({"set-key", std::string(keys::Scene), "string", "MainScene"});
    }
    // The first visit to the armoury always takes the first rifle.
    if (!store.HasKey(keys::SelectedWeapon))
        stores.push_back({"set-key", std::string(keys::SelectedWeapon), "int", "0"});
    // Stops at the first refused command; keys stored before it stay stored.
    for (const auto& k : stores)
        if (!cmd_.run(k, &error)) return false;

    // Both scene waits below receive the full budget, so with the default of 30 the two together
    // may take up to 60 seconds.
    const std::string budget = std::to_string(limits_.loadSeconds);
    if (!cmd_.run({"load", "Loading"}, &error)) return false;
    if (!cmd_.run({"until-scene", "Loading", budget}, &error)) return false;
    if (!cmd_.run({"until-scene", "MainScene", budget}, &error)) return false;
    // The controller's first frame reads the keys and sets the mission up.
    stepFrames(1);
    if (!level()) {
        error = "the level scene has no live LevelManager";
        return false;
    }
    // A provisional start, so the play clock has a sensible value during the opening. startPlay
    // moves it to the tap that really begins play.
    playStart_ = rt_.time().time;
    note("set up " + m.label());
    return true;
}

// Presses the first tappable button that its path identifies without doubt. The command takes a
// path rather than a pointer, so the path is resolved back and compared before it is used.
bool AutoplayBot::pressPopupButton(GameObject* popup, std::string& error) {
    std::vector<Button*> buttons;
    popup->GetComponentsInChildren(buttons, false);
    for (Button* b : buttons) {
        if (!b->tappable()) continue;
        const std::string path = pathOf(b->gameObject());
        GameObject* named = nullptr;
        // A path that cannot be resolved leaves named null, which the comparison below treats like
        // a path leading to a different object.
        try {
            named = resolveScriptPath(rt_, path);
        } catch (const PathError&) {
        }
        // Pressing anyway could tap the other object, so this button is passed over and the next
        // one tried.
        if (named != &b->gameObject()) {
            error = "the button " + path + " cannot be named by a path (another object has the same path)";
            continue;
        }
        note("press " + path);
        // Drops the message left by a button skipped earlier in the loop, so it cannot pass for
        // the result of this press.
        error.clear();
        return cmd_.run({"press", path}, &error);
    }
    // Keeps the more telling message about an ambiguous path if there was one. This relies on the
    // caller passing in an empty error.
    if (error.empty()) error = "no tappable button under " + pathOf(*popup);
    return false;
}

// Polls the scene frame by frame. A story chapter starts with one tap on the statement popup; a
// quest needs that tap and then one on the briefing. An outcome popup or a quit during this phase
// counts as failure to start.
bool AutoplayBot::startPlay(std::string& error) {
    const double since = rt_.time().unscaledTime;
    // The tail of the time-out message. It changes once the statement popup has been pressed, so
    // the message tells which popup was being waited for.
    std::string state = "the level scene never showed its statement popup";
    // Measured in unscaled time because game time stands still at time scale 0 and the limit would
    // then never be reached.
    while (rt_.time().unscaledTime - since < limits_.openingSeconds) {
        if (rt_.platform().quitRequested) {
            error = "the game quit before play started";
            return false;
        }
        if (outcome()) {
            error = "the mission ended before play started";
            return false;
        }
        if (LevelManager* lm = level()) {
            GameObject* info = objectOf(lm->InfoPopUp);
            GameObject* briefing = lm->afterOKPanel.get();
            if (mission_.isStory() && activeObject(info)) {
                if (!pressPopupButton(info, error)) return false;
                // Time spent in the popups is excluded from the play limit and from the reported
                // duration.
                playStart_ = rt_.time().time;
                return waitForClearView(error);
            }
            if (!mission_.isStory()) {
                if (activeObject(info)) {
                    if (!pressPopupButton(info, error)) return false;
                    state = "the briefing did not open after the statement popup";
                    // Gives the press a frame to take effect before the popups are looked at
                    // again; if the statement popup is still open then, it is pressed once more.
                    stepFrames(1);
                    continue;
                }
                if (activeObject(briefing)) {
                    // Play start detaches the zone group's NPCs: note them first.
                    const int q = lm->questId;
                    // questId is used as an index into zoneEnemies, so a value outside the list
                    // skips the note and play still starts.
                    if (q >= 0 && static_cast<size_t>(q) < lm->zoneEnemies.size())
                        finder_.remember(lm->zoneEnemies[q].get());
                    if (!pressPopupButton(briefing, error)) return false;
                    playStart_ = rt_.time().time;
                    return waitForClearView(error);
                }
            }
        }
        stepFrames(1);
    }
    error = "play did not start within " + seconds(limits_.openingSeconds) + " (unscaled): " + state;
    return false;
}

bool AutoplayBot::waitForClearView(std::string& error) {
    // The baseline for damageTaken(). With no player found it stays 0, and the damage then comes
    // out as 0 too.
    if (const PlayerController* p = player()) startHitPoints_ = p->hitPoints;
    // Play starts behind a black cover that fades out over about 1.7 s, and the touch
    // controls come with the HUD after the arrival's fly-in: a player shoots once he can see
    // and has the controls.
    const double since = rt_.time().unscaledTime;
    while (rt_.time().unscaledTime - since < limits_.openingSeconds) {
        if (outcome() || rt_.platform().quitRequested) return true;  // play() reports it
        LevelManager* lm = level();
        if (!lm) break;
        const bool covered = activeObject(objectOf(lm->black)) || activeObject(objectOf(lm->FadeImage));
        // A level without a touch-control object has nothing to wait for, so only the cover and
        // the fade matter there.
        GameObject* controls = lm->cfpp.get();
        if (!covered && (!controls || controls->activeInHierarchy())) return true;
        stepFrames(1);
    }
    error = "the view did not clear after the start of play within " + seconds(limits_.openingSeconds) +
            " (unscaled): the black cover, the fade or the missing touch controls hid it";
    return false;
}

// ---- looking and shooting ----------------------------------------------------------------------

bool AutoplayBot::busy() const {
    const Time& t = rt_.time();
    // In a frozen game, waiting is the only sensible move. The callers keep stepping, and the
    // frozen-time limit ends the wait if nothing changes.
    if (t.timeScale() <= 0) return true;
    if (LevelManager* lm = level())
        if (auto* cam = lm->GetComponent<BulletCamShot>(); cam && cam->flying()) return true;
    // A dead player counts as busy, so the main loop goes on stepping frames until the failure
    // popup opens instead of trying to shoot.
    if (PlayerController* p = player(); p && p->dead()) return true;
    WeaponController* w = weapon();
    if (w && w->isReloading()) return true;
    // A player taps fire again only once the rifle has cycled.
    if (w && t.time - lastShot_ < w->fireInterval - 1e-6) return true;
    return false;
}

bool AutoplayBot::ensureZoomed(std::string& error) {
    PlayerController* p = player();
    if (!p) {
        error = "no player controller in the scene";
        return false;
    }
    // The command is sent only when the view is not zoomed yet, so this can be called before each
    // shot.
    if (p->zoomed) return true;
    return cmd_.run({"zoom", "in"}, &error);
}

// Sends the fire command and then checks the weapon's own shot counter, since an accepted command
// does not prove that a bullet left. Only a confirmed shot adds to shots_.
bool AutoplayBot::fire(std::string& error) {
    const double now = rt_.time().time;
    WeaponController* w = weapon();
    const int before = w ? w->shotsFired() : 0;
    if (!cmd_.run({"fire"}, &error)) return false;
    // Set to the time before the command ran, and set even if the rifle turns out not to have
    // fired, so busy() holds off the next try for one fire interval either way.
    lastShot_ = now;
    // The fire command does not go through stepFrames, so the NPCs are looked at here to catch a
    // kill it has already caused.
    watchNpcs();
    // Fetched again because the controller may have changed or gone while the command ran.
    w = weapon();
    if (w && w->shotsFired() == before) {
        error = "the rifle did not fire (empty, reloading or the player is dead)";
        return false;
    }
    ++shots_;
    return true;
}

int AutoplayBot::damageTaken() const {
    const PlayerController* p = player();
    if (!p) return 0;
    // Both clamps matter: 100 at the start and -20 now gives 100, not 120, and a player above the
    // starting value gives 0 rather than a negative loss. Fractions are rounded, so 100 to 35.4
    // gives 65.
    return static_cast<int>(std::lround(std::max(0.0f, startHitPoints_ - std::max(p->hitPoints, 0.0f))));
}

// Goes through the live targets in the finder's order and through the aim points of each, turning
// the view to a point before testing what the bullet would strike. The first point that passes
// gets the one shot of this look.
bool AutoplayBot::shootAtTarget() {
    LevelManager* lm = level();
    WeaponController* w = weapon();
    if (!lm || !w) {
        blocker_ = !lm ? "no live LevelManager" : "no active weapon controller (WeaponController.instance)";
        return false;
    }
    std::vector<CharacterDamage*> targets = finder_.liveTargets(*lm, mission_, w->aimOrigin());
    if (targets.empty()) {
        blocker_ = mission_.isStory()
                       ? "no live NPC left in the story mission object (kills counted " +
                             std::to_string(lm->killcounter) + ")"
                       : "no live NPC in the scene for the open objectives (" + openObjectives(*lm) + ")";
        return false;
    }
    std::string error;
    if (!ensureZoomed(error)) {
        blocker_ = error;
        return false;
    }
    // Holds only the first obstacle met, which belongs to the finder's first choice of target;
    // later ones are not recorded.
    std::string seen;
    for (CharacterDamage* npc : targets) {
        for (const TargetFinder::AimPoint& ap : TargetFinder::aimPoints(*npc)) {
            const Vec3 p = ap.point;
            // A refused aim is not an error here: the next aim point is tried, and the refusal
            // shows up only in the blocker text.
            if (!cmd_.run({"aim-at", std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)}, &error)) {
                if (seen.empty()) seen = "the look limits keep the view off " + TargetFinder::describe(&ap.part->gameObject());
                continue;
            }
            GameObject* struck = TargetFinder::wouldStrike(*w);
            // Compares the NPC, not the body part, so a shot that would hit another part of the
            // same NPC is still taken. Scenery or a different NPC in the way rules the point out.
            if (TargetFinder::npcOf(struck) != npc) {
                if (seen.empty())
                    seen = "the shot at " + TargetFinder::describe(&ap.part->gameObject()) + " would strike " +
                           TargetFinder::describe(struck);
                continue;
            }
            // Described before firing, because the shot may remove the NPC and its parts.
            const std::string aimed = TargetFinder::describe(&ap.part->gameObject());
            // A failed shot ends the whole look, since an empty rifle or a dead player would stop
            // the other targets as well.
            if (!fire(error)) {
                blocker_ = error;
                return false;
            }
            note("shot " + std::to_string(shots_) + " at " + aimed + ", " +
                 seconds(rt_.time().time - playStart_) + " into play");
            return true;
        }
    }
    blocker_ = "no target in the line of fire: " + seen;
    return false;
}

// Stricter than shootAtTarget: it tries only the first aim point of the requested part, and a
// refused aim or a blocked line is a failure instead of a reason to try the next point.
bool AutoplayBot::shootAt(CharacterDamage& npc, LocationDamage::BodyPart part, std::string& error) {
    WeaponController* w = weapon();
    if (!w) {
        error = "no active weapon controller";
        return false;
    }
    if (!ensureZoomed(error)) return false;
    for (const TargetFinder::AimPoint& ap : TargetFinder::aimPoints(npc)) {
        if (ap.part->bodyPart != part) continue;
        const Vec3 p = ap.point;
        if (!cmd_.run({"aim-at", std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)}, &error)) return false;
        GameObject* struck = TargetFinder::wouldStrike(*w);
        if (TargetFinder::npcOf(struck) != &npc) {
            error = "the shot at " + TargetFinder::describe(&ap.part->gameObject()) + " would strike " +
                    TargetFinder::describe(struck);
            return false;
        }
        return fire(error);
    }
    error = npc.gameObject().name + " has no live body part of that kind";
    return false;
}

// Tries up to 24 directions, 8 yaw steps at each of 3 elevations, and fires along the first one
// that is within the look limits and strikes nothing.
bool AutoplayBot::fireAtNothing(std::string& error) {
    WeaponController* w = weapon();
    if (!w) {
        error = "no active weapon controller";
        return false;
    }
    // Read once before the view turns, so the directions are all measured from the same point.
    const Vec3 from = w->aimOrigin();
    for (float elevation : kSkyElevations) {
        const float up = std::sin(elevation * 3.14159265f / 180.0f);
        const float flat = std::cos(elevation * 3.14159265f / 180.0f);
        for (float yaw = 0; yaw < 360; yaw += kSkyYawStep) {
            const float r = yaw * 3.14159265f / 180.0f;
            // A point 100 units away along the direction. Elevation 30 and yaw 90 give an offset
            // of about (86.6, 50, 0).
            const Vec3 p = from + Vec3{std::sin(r) * flat, up, std::cos(r) * flat} * 100.0f;
            if (!cmd_.run({"aim-at", std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)}, &error)) continue;
            // Here an object of any kind rules the direction out, not just an NPC.
            if (TargetFinder::wouldStrike(*w)) continue;
            return fire(error);
        }
    }
    error = "no clear patch of sky within the look limits";
    return false;
}

bool AutoplayBot::reload(std::string& error) { return cmd_.run({"reload"}, &error); }

// ---- watching the outcome ----------------------------------------------------------------------

std::optional<MissionReport::Outcome> AutoplayBot::outcome() const {
    LevelManager* lm = level();
    if (!lm) return std::nullopt;
    // Success is tested first, so it wins if a failure popup is open at the same time.
    if (activeObject(objectOf(lm->successPopUp))) return MissionReport::Outcome::Success;
    if (activeObject(objectOf(lm->failPopUp)) || activeObject(objectOf(lm->failWithSkipPopUp)))
        return MissionReport::Outcome::Failed;
    return std::nullopt;
}

// Compares each known NPC with its state at the previous look. It has to run after each frame, or
// a death could not be matched with the objectives as they stood just before it.
void AutoplayBot::watchNpcs() {
    const Time& t = rt_.time();
    if (t.timeScale() <= 0) {
        // Only the first frozen look sets the stamp, so the length of the freeze keeps growing
        // until time runs again.
        if (frozenSince_ < 0) frozenSince_ = t.unscaledTime;
    } else {
        frozenSince_ = -1;
    }
    LevelManager* lm = level();
    if (!lm) return;
    if (watched_.empty() || t.frameCount >= watchedFrame_ + kRescanFrames) {
        watchedFrame_ = t.frameCount;
        for (CharacterDamage* c : finder_.sceneNpcs()) {
            bool known = false;
            // Matched by object, not by name, so two NPCs with the same name are both watched and
            // neither is added twice.
            for (const Watched& w : watched_) known = known || w.npc.get() == c;
            if (!known) watched_.push_back({c, c->gameObject().name, TargetFinder::alive(*c), false});
        }
    }
    for (Watched& w : watched_) {
        CharacterDamage* c = w.npc.get();
        // An NPC whose object has gone counts as dead.
        const bool nowAlive = c && TargetFinder::alive(*c);
        // A kill that counted for no open objective is what fails a restricted mission.
        // (An NPC replaced by its corpse is gone by the time the bot looks again.)
        if (w.wasAlive && !nowAlive && !w.counted && !mission_.isStory() && (!c || c->hitPoints <= 0))
            wrongKills_.push_back(w.name);
        w.wasAlive = nowAlive;
        // Saved for the next look, because the kill itself may close the objective. With "B x1"
        // open, killing B is judged by the saved true value and not by the count left afterwards.
        w.counted = nowAlive && !mission_.isStory() && TargetFinder::objectiveOpen(*lm, w.name);
    }
}

// Steps single frames even for a large n, so the NPC watch misses none of them, and stops early
// once a quit is requested.
void AutoplayBot::stepFrames(int n) {
    for (int i = 0; i < n && !rt_.platform().quitRequested; ++i) {
        cmd_.frames(1);
        watchNpcs();
    }
}

bool AutoplayBot::outOfTime(std::string& why) const {
    const Time& t = rt_.time();
    if (rt_.platform().quitRequested) {
        why = "the game quit";
        return true;
    }
    // Needed beside the game-time limit because slow motion stretches play: at a time scale of
    // 0.1, 400 game seconds would take 4000 unscaled ones, so the default 2400 ends the run first.
    if (t.unscaledTime - unscaledStart_ > limits_.unscaledSeconds) {
        why = "no outcome within the bot's budget of " + seconds(limits_.unscaledSeconds) + " of unscaled time";
        return true;
    }
    if (t.time - playStart_ > limits_.playGameSeconds) {
        why = "no outcome within " + seconds(limits_.playGameSeconds) + " of game time";
        return true;
    }
    // The stamp is -1 while time runs, so the first test keeps a running game from being measured
    // against it.
    if (frozenSince_ >= 0 && t.unscaledTime - frozenSince_ > limits_.frozenSeconds) {
        why = "the game stayed frozen (time scale 0) for " + seconds(limits_.frozenSeconds) + " with no outcome popup";
        return true;
    }
    return false;
}

std::optional<MissionReport::Outcome> AutoplayBot::waitForOutcome(double gameSeconds) {
    const double until = rt_.time().time + gameSeconds;
    std::string why;
    // Game time does not advance while frozen, so outOfTime() inside the loop is what ends the
    // wait in that case.
    while (rt_.time().time < until) {
        if (auto o = outcome()) return o;
        if (outOfTime(why)) {
            blocker_ = why;
            return std::nullopt;
        }
        stepFrames(1);
    }
    // One last look, since the popup may have opened on the final step. An empty result here
    // leaves blocker_ untouched, unlike the time-out above.
    return outcome();
}

// Infers the cause from the state left in the scene. Several causes can hold at once and are
// joined with "; ".
std::string AutoplayBot::failureCause() const {
    std::vector<std::string> causes;
    LevelManager* lm = level();
    if (PlayerController* p = player(); p && p->dead()) causes.push_back("the player was shot dead");
    if (lm && lm->timeLeft <= 0) causes.push_back("the mission time ran out");
    if (WeaponController* w = weapon(); w && w->magazineAmmo + w->spareAmmo <= 0)
        causes.push_back("the rifle ran out of ammunition");
    // Kills outside the objectives are named only for restricted missions.
    if (lm && lm->restricted())
        for (const std::string& name : wrongKills_) causes.push_back(name + " was killed, which no open objective names");
    // Consulted only when nothing more specific was found, as is the last fallback below.
    if (causes.empty() && lm && lm->failed())
        causes.push_back("the level reported a target escaping (or an empty magazine)");
    if (causes.empty()) causes.push_back("a level trigger ended the mission (GameOver)");
    std::string s;
    for (const std::string& c : causes) s += (s.empty() ? "" : "; ") + c;
    return s;
}

// ---- the whole mission -------------------------------------------------------------------------

MissionReport AutoplayBot::play(const MissionId& m) {
    MissionReport r;
    r.mission = m;
    StoredSettings& store = rt_.settings();
    // Read before set-up, so the report shows the coins gained in this mission and not the total.
    const int coinsBefore = store.GetInt(keys::TotalScore);
    auto finish = [&](MissionReport::Outcome o, std::string detail) {
        r.outcome = o;
        r.detail = std::move(detail);
        // Clamped so that the reported play time cannot be negative.
        r.gameSeconds = std::max(0.0, rt_.time().time - playStart_);
        r.coins = store.GetInt(keys::TotalScore) - coinsBefore;
        r.shots = shots_;
        r.hits = hits_;
        r.headShots = headShots_;
        r.damageTaken = damageTaken();
        note(r.line());
        return r;
    };

    std::string error;
    if (!setUp(m, error)) return finish(MissionReport::Outcome::Error, "set-up: " + error);
    if (!startPlay(error)) {
        // A mission lost during the opening is reported as a failure with its cause; other start
        // problems are errors.
        if (auto o = outcome(); o == MissionReport::Outcome::Failed) return finish(*o, failureCause());
        return finish(MissionReport::Outcome::Error, error);
    }

    // Turns the pause between looks into frames: 0.1 s at 1/60 s per frame is 6. The minimum of 1
    // keeps the loop moving when frames are longer than the pause.
    const int lookAgain = std::max(1, static_cast<int>(std::lround(limits_.lookAgainSeconds / cmd_.frameSeconds())));
    std::string why;
    for (;;) {
        // Tested before the limits, so an outcome reached on the very last frame still counts.
        if (auto o = outcome()) {
            if (*o == MissionReport::Outcome::Success) return finish(*o, "");
            return finish(*o, failureCause());
        }
        if (outOfTime(why)) {
            std::string detail = why;
            if (!blocker_.empty()) detail += "; last look: " + blocker_;
            return finish(MissionReport::Outcome::TimedOut, detail);
        }
        if (busy()) {
            stepFrames(1);
            continue;
        }
        WeaponController* w = weapon();
        // Handled before aiming, since a shot with an empty magazine would fail. With no spare
        // rounds the loop just steps on until an outcome or a limit ends it.
        if (w && w->reloadsFromMagazines && w->magazineAmmo <= 0) {
            if (w->spareAmmo > 0) {
                if (!reload(error)) blocker_ = error;
            } else {
                blocker_ = "the rifle is out of ammunition";
            }
            stepFrames(1);
            continue;
        }
        if (w && !w->reloadsFromMagazines && w->spareAmmo <= 0) blocker_ = "the rifle is out of ammunition";
        // After a shot no frame is stepped here; the next pass finds the rifle cycling through
        // busy() and waits there. After a failed look the longer pause saves repeating the whole
        // target search on each frame.
        if (!shootAtTarget()) stepFrames(lookAgain);
    }
}

}  // namespace scope
