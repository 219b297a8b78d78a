/*
 * Enables the linked box collider on each trigger entry, whatever entered; an unset link is
 * ignored, and nothing here disables the collider again.
 */
#include "world/EdgeClimbTriggerActivate.h"

#include "platform/colliders/BoxCollider.h"

namespace scope {
SCOPE_REGISTER(EdgeClimbTriggerActivate);

void EdgeClimbTriggerActivate::describe(TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(Collider&) {
    if (BoxCollider* box = triggerToActivate.get()) box->setEnabled(true);
}

}  // namespace scope
