/*
 * Registers the capsule collider and exposes its two dimensions, radius and height, as fields.
 */
#include "platform/colliders/CapsuleCollider.h"

#include "platform/GameObject.h"

namespace scope {

SCOPE_REGISTER(CapsuleCollider);

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) { t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height); }

}  // namespace scope
