/*
 * Registers the box collider and describes its edge lengths in metres, from 0 up.
 */
#include "platform/colliders/BoxCollider.h"

#include "platform/GameObject.h"

namespace scope {

SCOPE_REGISTER(BoxCollider);

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size).unit("m").atLeast(0);
}

}  // namespace scope
