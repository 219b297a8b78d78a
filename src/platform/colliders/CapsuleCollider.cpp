/*
 * Registers the capsule collider and describes its radius and height in metres, each from 0 up
 * with no limit tying one to the other.
 */
#include "platform/colliders/CapsuleCollider.h"

#include "platform/GameObject.h"

namespace scope {

SCOPE_REGISTER(CapsuleCollider);

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius).unit("m").atLeast(0)
        .field("height", &CapsuleCollider::height).unit("m").atLeast(0);
}

}  // namespace scope
