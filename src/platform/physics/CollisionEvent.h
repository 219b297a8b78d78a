#pragma once
// Two solid colliders, at least one on a dynamic body, began (or stopped) touching during the
// last step. Ids may be stale on an exit caused by removal; user values are carried along.
#include <cstdint>

#include "platform/Math.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/ColliderId.h"

namespace scope {

struct CollisionEvent {
    enum class Phase { Enter, Exit };
    Phase phase = Phase::Enter;
    ColliderId a, b;
    BodyId bodyA, bodyB;      // unset for a static collider
    uint64_t userDataA = 0, userDataB = 0;
    Vec3 point;               // Enter only: middle of the deepest contact, world, metres
    Vec3 normal;              // Enter only: unit normal on b pointing towards a
    float impulse = 0;        // Enter only: total normal impulse of the step's contacts, N*s
};

}  // namespace scope
