#pragma once
// The few places where mission control reaches into combat: the special attack (every body
// part of every NPC still standing), the hit points of an NPC and the Manager holder that names
// the game manager object. They go through the interfaces of mission/CombatParts.h, which
// combat's behaviours implement.
#include "platform/Runtime.h"

namespace scope {

class LevelManager;
class NpcController;

class CombatLink {
public:
    // Every live NPC with more than 1 hit point left has each of its active body parts armed
    // for the special attack. Returns the number of body parts changed.
    static int applySpecialAttack(Runtime& rt);
    // Hit points of the NPC's damage behaviour into `out`; false when it has none.
    static bool hitPoints(const NpcController& npc, float& out);
    // The object named by the Manager on `holder`, or nullptr.
    static GameObject* managedGameManager(GameObject& holder);
    // The LevelManager on the object named by the Manager on `holder`, or nullptr.
    static LevelManager* levelManagerFor(GameObject& holder);
};

}  // namespace scope
