#pragma once
// The one place where world behaviours reach mission control: the in-level controller
// (escapes, failures, the current mission index) and the `Manager` holders that name the
// game manager object. Keeping these calls here means a change in mission control touches
// one file of this module.
#include <optional>
#include <string>

#include "platform/Runtime.h"

namespace scope {

class LevelManager;

class MissionLink {
public:
    MissionLink() = delete;

    // The scene's in-level controller (inactive objects included); none when the scene has none.
    static Ref<LevelManager> find(Runtime& rt);
    // The in-level controller carried by a game manager object; none when either is missing.
    static Ref<LevelManager> on(GameObject* gameManager);
    // The game manager object named by the `Manager` on `root`; nullptr when there is none.
    static GameObject* gameManagerOf(GameObject& root);

    // Reports an NPC that reached an escape point, by its scene-object name. False when the
    // controller is gone (nothing is reported).
    static bool reportEscape(const Ref<LevelManager>& manager, const std::string& npcName);
    // Starts the controller's failure sequence. False when the controller is gone.
    static bool gameOver(const Ref<LevelManager>& manager);
    // The live controller's mission index; nullopt when no controller is live.
    static std::optional<int> currentQuest();
    // A camera of the level's own (a fly-in) takes over the view, or gives it back: the HUD
    // goes while it shows, and comes back after it if the mission is still being played and
    // no popup is open.
    static void viewTaken(bool taken);
};

}  // namespace scope
