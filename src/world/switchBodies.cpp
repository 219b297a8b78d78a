/*
 * Swaps two lists of scene objects, then overwrites the speeds of one NPC's controller and sets it
 * to walk on patrol.
 */
#include "world/switchBodies.h"

#include "kit/NpcController.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(switchBodies);

void switchBodies::describe(TypeBuilder<switchBodies>& t) {
    t.field("toOff", &switchBodies::toOff).field("toOn", &switchBodies::toOn).field("female", &switchBodies::female);
    t.op("SWITCH", &switchBodies::SWITCH);
}

void switchBodies::SWITCH() {
    // Off comes before on, so an object in both lists ends up active.
    world::setAllActive(toOff, false);
    world::setAllActive(toOn, true);
    GameObject* f = female.get();
    auto* npc = f ? f->GetComponent<NpcController>() : nullptr;
    // Without an NPC or its controller, the swap above still stands.
    if (!npc) return;
    npc->runSpeed = kRunSpeed;
    npc->runAnimSpeed = kRunAnimSpeed;
    npc->walkSpeed = kWalkSpeed;
    npc->walkAnimSpeed = kWalkAnimSpeed;
    npc->walkOnPatrol = true;
}

}  // namespace scope
