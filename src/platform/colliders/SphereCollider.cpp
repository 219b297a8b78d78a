/*
 * Registers the sphere collider type and describes its radius, bounded below by zero.
 */
#include "platform/colliders/SphereCollider.h"

#include "platform/GameObject.h"

namespace scope {

SCOPE_REGISTER(SphereCollider);

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius).unit("m").atLeast(0);
}

}  // namespace scope
