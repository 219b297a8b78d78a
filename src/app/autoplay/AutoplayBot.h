#pragma once
// The autoplay bot: plays one mission as a player would. It sets the mission up the way the
// armoury and the level select do (stored keys, then the loading screen into the level scene),
// taps the statement popup and the briefing through, then looks at the scene each frame:
// picks a live target NPC, turns the view onto its head (or another body part the rifle can
// reach), zooms in and fires, waits out a bullet-camera flight, reloads an empty magazine, and
// goes on until the success popup or a failure popup opens or its budget runs out.
//
// Every move goes through the scenario commands (BotCommands); the bot only reads the game's
// state to choose them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/BotCommands.h"
#include "app/autoplay/MissionReport.h"
#include "app/autoplay/TargetFinder.h"

namespace scope {

class BulletCamShot;
class LevelManager;
class PlayerController;
class WeaponController;

struct BotLimits {
    double loadSeconds = 30;         // unscaled: the level scene to come up after "Loading"
    double openingSeconds = 60;      // unscaled: the popups to lead into play
    double playGameSeconds = 400;    // game time from the start of play to an outcome popup
    double unscaledSeconds = 2400;   // unscaled: the whole mission (slow motion stretches it)
    double frozenSeconds = 60;       // unscaled: frozen game time with no outcome popup
    double lookAgainSeconds = 0.1;   // game time between looks while no target can be shot
};

class AutoplayBot {
public:
    AutoplayBot(Runtime& rt, float frameSeconds, std::function<void()> step, BotLimits limits = {});
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Plays mission `m` from set-up to its outcome.
    MissionReport play(const MissionId& m);

    // ---- the pieces play() is made of, for tests that play a mission their own way ----

    // Stores the mission's keys, loads "Loading" and waits for the level scene.
    bool setUp(const MissionId& m, std::string& error);
    // Taps through the statement popup and (level mode) the briefing until play starts, then
    // waits for the view to clear (the fade over, the touch controls shown).
    bool startPlay(std::string& error);
    // One look and, if a target can be struck, one shot at it. False (with blocker() saying
    // why) when nothing could be shot now.
    bool shootAtTarget();
    // Turns the view onto `part` of `npc`, zooms in and fires if the shot would strike that
    // NPC. False with `error` set when it would not or a command was refused.
    bool shootAt(CharacterDamage& npc, LocationDamage::BodyPart part, std::string& error);
    // Turns the view up into the open sky and fires one bullet at nothing.
    bool fireAtNothing(std::string& error);
    // A tap on the reload control.
    bool reload(std::string& error);
    // Steps frames until an outcome popup opens; at most `gameSeconds` of game time and the
    // unscaled and frozen-time limits. Does nothing else.
    std::optional<MissionReport::Outcome> waitForOutcome(double gameSeconds);
    // The outcome popup open now, if any.
    std::optional<MissionReport::Outcome> outcome() const;
    // Steps frames, watching the NPCs (for the report) after each.
    void stepFrames(int n);
    // Whether the bot should hold its fire now (frozen game, bullet flight, reload, fire rate).
    bool busy() const;

    // What the last look found in the way of a shot; why the last failure or time-out came.
    const std::string& blocker() const { return blocker_; }
    std::string failureCause() const;

    BotCommands& commands() { return cmd_; }
    TargetFinder& finder() { return finder_; }
    LevelManager* level() const;
    WeaponController* weapon() const;
    PlayerController* player() const;
    const MissionId& mission() const { return mission_; }
    double playStartTime() const { return playStart_; }
    int shotsFired() const { return shots_; }
    int hits() const { return hits_; }
    int headShots() const { return headShots_; }
    // Hit points the player has lost since play started.
    int damageTaken() const;

private:
    struct Watched {
        Ref<CharacterDamage> npc;
        std::string name;
        bool wasAlive = true;
        bool counted = false;  // a kill of it would have counted for the mission
    };
    bool pressPopupButton(GameObject* popup, std::string& error);
    bool waitForClearView(std::string& error);
    bool ensureZoomed(std::string& error);
    bool fire(std::string& error);
    void watchNpcs();
    void note(const std::string& line);
    bool outOfTime(std::string& why) const;

    Runtime& rt_;
    BotCommands cmd_;
    TargetFinder finder_;
    BotLimits limits_;
    MissionId mission_;
    std::string blocker_;
    double playStart_ = 0;          // game seconds at the start of play
    double unscaledStart_ = 0;      // unscaled seconds at set-up
    double frozenSince_ = -1;       // unscaled seconds the game has been frozen since, -1 running
    double lastShot_ = -1e9;        // game seconds of the bot's last shot
    int shots_ = 0;
    int hits_ = 0;
    int headShots_ = 0;
    float startHitPoints_ = 0;      // the player's hit points at the start of play
    uint64_t hitHook_ = 0;          // the shot-hit subscription that counts hits
    std::vector<Watched> watched_;
    std::vector<std::string> wrongKills_, escapes_;
    uint64_t watchedFrame_ = 0;
};

}  // namespace scope
