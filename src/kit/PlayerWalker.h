#pragma once
// The player's body in the world: its capsule (which NPCs aim at and corpses stop colliding
// with).
#include "platform/Runtime.h"

namespace scope {

class CapsuleCollider;

class PlayerWalker : public Behaviour {
    SCOPE_COMPONENT(PlayerWalker, Behaviour)
public:
    Ref<CapsuleCollider> capsule;  // same object if unset

    static void describe(TypeBuilder<PlayerWalker>& t);
    void Awake() override;

    CapsuleCollider* capsuleCollider() const;
    float height() const;  // the capsule's height in metres (2 without a capsule)
};

}  // namespace scope
