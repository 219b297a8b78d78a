#pragma once
// The few places where mission control reaches into combat behaviours: the special attack
// (fields of every body part's LocationDamage, the hit points of CharacterDamage) and the
// Manager holder that names the game manager object. Combat is built on mission control, so
// these go by the behaviours' described type and field names instead of their headers.
#include "platform/Runtime.h"

namespace scope {

class LevelManager;
class NpcController;

class CombatLink {
public:
    // Every live NPC with more than 1 hit point left gets, on each of its body parts:
    // specialAttack on, slow-motion kill chance 1, body part "Head", damage multiplier 100.
    // Returns the number of body parts changed.
    static int applySpecialAttack(Runtime& rt);
    // Hit points of the NPC's CharacterDamage into `out`; false when it has none.
    static bool hitPoints(const NpcController& npc, float& out);
    // The object named by the Manager on `holder` (its gameManager field), or nullptr.
    static GameObject* managedGameManager(GameObject& holder);
    // The LevelManager on the object named by the Manager on `holder`, or nullptr.
    static LevelManager* levelManagerFor(GameObject& holder);
};

}  // namespace scope
