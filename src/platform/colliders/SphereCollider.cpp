/*
 * Registers SphereCollider and exposes its radius as a field for scene data.
 */
#include "platform/colliders/SphereCollider.h"

#include "platform/GameObject.h"

namespace scope {

SCOPE_REGISTER(SphereCollider);

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) { t.field("radius", &SphereCollider::radius); }

}  // namespace scope
