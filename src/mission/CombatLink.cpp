/*
 * Finds combat behaviours by walking component lists and casting to interfaces, so the concrete
 * classes need not be known here. The special attack reads each NPC's hit points first, then
 * gathers and arms its parts.
 */
#include "mission/CombatLink.h"

#include "kit/NpcController.h"
#include "mission/CombatParts.h"
#include "mission/level_manager.h"

namespace scope {

namespace {

template <class Interface>
Interface* firstOn(const GameObject& o) {
    for (const auto& c : o.components())
        if (auto* i = dynamic_cast<Interface*>(c.get())) return i;
    return nullptr;
}

void collectBelow(const GameObject& o, std::vector<SpecialAttackPart*>& out) {
    // An inactive object ends the descent, leaving out everything below it.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* part = dynamic_cast<SpecialAttackPart*>(c.get())) out.push_back(part);
    for (const GameObject* child : o.children()) collectBelow(*child, out);
}

}  // namespace

bool CombatLink::hitPoints(const NpcController& npc, float& out) {
    // The behaviour assigned to the NPC wins; if it is unset or lacks the interface, the cast
    // gives null and the NPC's own components are searched.
    const auto* damage = dynamic_cast<const HitPointsHolder*>(npc.characterDamage.get());
    if (!damage) damage = firstOn<HitPointsHolder>(npc.gameObject());
    if (!damage) return false;
    out = damage->currentHitPoints();
    return true;
}

int CombatLink::applySpecialAttack(Runtime& rt) {
    int changed = 0;
    for (NpcController* npc : rt.FindObjectsOfType<NpcController>()) {
        float hp = 0;
        // An NPC with no hit points holder is skipped, as is one at exactly 1; 1.5 goes on.
        if (!hitPoints(*npc, hp) || hp <= 1) continue;
        std::vector<SpecialAttackPart*> parts;
        collectBelow(npc->gameObject(), parts);
        for (SpecialAttackPart* part : parts) {
            part->armSpecialAttack();
            ++changed;
        }
    }
    return changed;
}

GameObject* CombatLink::managedGameManager(GameObject& holder) {
    const auto* link = firstOn<GameManagerLink>(holder);
    return link ? link->gameManagerObject() : nullptr;
}

LevelManager* CombatLink::levelManagerFor(GameObject& holder) {
    GameObject* gm = managedGameManager(holder);
    return gm ? gm->GetComponent<LevelManager>() : nullptr;
}

}  // namespace scope
