/*
 * Finds the player's capsule on Awake and reports its height in world units.
 */
#include "kit/PlayerWalker.h"

#include "platform/colliders/CapsuleCollider.h"

namespace scope {
SCOPE_REGISTER(PlayerWalker);

void PlayerWalker::describe(TypeBuilder<PlayerWalker>& t) { t.field("capsule", &PlayerWalker::capsule); }

void PlayerWalker::Awake() {
    if (!capsule) capsule = GetComponent<CapsuleCollider>();
}

CapsuleCollider* PlayerWalker::capsuleCollider() const { return capsule.get(); }

float PlayerWalker::height() const {
    CapsuleCollider* c = capsule.get();
    // World scale counts: a height of 1.8 at a y scale of 0.5 gives 0.9.
    return c ? c->height * c->transform().lossyScale().y : 2.0f;
}

}  // namespace scope
