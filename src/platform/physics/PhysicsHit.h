#pragma once
// Result of a ray, line or sphere cast.
#include <cstdint>

#include "platform/Math.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/ColliderId.h"

namespace scope {

struct PhysicsHit {
    Vec3 point;            // world contact point, metres
    Vec3 normal;           // unit surface normal at the point, facing the caster
    float distance = 0;    // metres travelled along the cast direction before the hit
    ColliderId collider;
    BodyId body;           // unset when the collider has no rigid body
    uint64_t userData = 0;
};

}  // namespace scope
