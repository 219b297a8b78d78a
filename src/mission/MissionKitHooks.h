#pragma once
// Mission control's additions to the player, weapon and NPC kit, subscribed to the kit's
// signals when the program starts (and again by tests that cleared them):
//   - the player's death fails the mission (GameOver, once: the kit reports a death once);
//   - a body part ("Flesh") entering a mine fails the mission 1 s later, one failure per part;
//   - the look controller's first frame sets the starting view of the level-mode mission;
//   - an NPC that wakes in level mode takes animation state 3 in mission 0, else 0;
//   - an NPC's speed chooses its animation state, except that mission 6's NPCs keep theirs
//     when they stop;
//   - the input state's call-backs reach the in-level controller's OnPause,
//     OnChangeSettings and OpenInfoPanel.
#include "platform/Math.h"

namespace scope {

class LookController;
class Mine;
class NpcController;
class PlayerController;
class GameObject;

class MissionKitHooks {
public:
    // Subscribes to the kit's signals (dropping an earlier subscription first); uninstall()
    // drops it.
    static void install();
    static void uninstall();

    // Starting view of each level-mode mission (Euler degrees); false for other numbers.
    static bool startingView(int quest, Vec3& euler);

    static void playerDied(PlayerController& player);
    static void mineEntered(Mine& mine, GameObject& entering);
    static void lookFirstFrame(LookController& look);
    static void npcEnabled(NpcController& npc);
    static void npcSpeedChanged(NpcController& npc, float speed);
    static void onPause(GameObject& gameManager);
    static void onChangeSettings(GameObject& gameManager);
    static void openInfoPanel(GameObject& gameManager);
};

}  // namespace scope
