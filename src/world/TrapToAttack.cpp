/*
 * Turns the level objects on inside the trigger callback and hands the delayed switch-off to a
 * routine, so the callback returns without waiting.
 */
#include "world/TrapToAttack.h"

#include "platform/colliders/Collider.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(TrapToAttack);

void TrapToAttack::describe(TypeBuilder<TrapToAttack>& t) {
    t.field("TrapAttack", &TrapToAttack::TrapAttack)
        .field("lvlObjects", &TrapToAttack::lvlObjects)
        .field("TrapObjects", &TrapToAttack::TrapObjects);
}

void TrapToAttack::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    world::setAllActive(lvlObjects, true);
    // Nothing tracks a routine already waiting, so each entry starts another.
    StartRoutine(trapObjectsOff());
}

Routine TrapToAttack::trapObjectsOff() {
    co_await wait(kTrapOffDelay);
    world::setAllActive(TrapObjects, false);
}

}  // namespace scope
