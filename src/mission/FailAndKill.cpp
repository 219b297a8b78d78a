/*
 * Switches two lists of scene objects and adjusts the NPC controller found on `female`. The public
 * switches share the same swap, and the NPC is changed only after it, so the swap takes place even
 * when there is no NPC.
 */
#include "mission/FailAndKill.h"

#include "kit/NpcController.h"

namespace scope {
SCOPE_REGISTER(FailAndKill);

void FailAndKill::describe(TypeBuilder<FailAndKill>& t) {
    t.field("bodiesToOff", &FailAndKill::bodiesToOff)
        .field("bodiesToOn", &FailAndKill::bodiesToOn)
        .field("female", &FailAndKill::female);
    t.op("Kill", &FailAndKill::Kill).op("SWITCH", &FailAndKill::SWITCH).op("SwitchFemale", &FailAndKill::SwitchFemale);
}

// Activation comes last, so an object in both lists ends up active.
void FailAndKill::swapBodies() {
    for (const Ref<GameObject>& o : bodiesToOff)
        if (GameObject* g = o.get()) g->SetActive(false);
    for (const Ref<GameObject>& o : bodiesToOn)
        if (GameObject* g = o.get()) g->SetActive(true);
}

NpcController* FailAndKill::femaleController() const {
    GameObject* f = female.get();
    return f ? f->GetComponent<NpcController>() : nullptr;
}

void FailAndKill::Kill() {
    swapBodies();
    if (NpcController* npc = femaleController()) {
        npc->faction = 1;
    } else if (!female) {
        runtime().log().Log("FailAndKill: no female is set, so no NPC turns hostile");
    }
}

void FailAndKill::SWITCH() {
    swapBodies();
    if (NpcController* npc = femaleController()) {
        npc->runSpeed = 10;
        npc->runAnimSpeed = 0.9f;
        // Walking is as fast as running here, so the NPC moves at 10 in either mode.
        npc->walkSpeed = 10;
        npc->walkAnimSpeed = 1;
        npc->walkOnPatrol = true;
    }
}

void FailAndKill::SwitchFemale() { swapBodies(); }

}  // namespace scope
