#pragma once
// Everything needed to create a collider. position/rotation are the owner's world pose; the
// shape sits at `centre` in the owner's local frame.
#include <cstdint>

#include "platform/Math.h"
#include "platform/physics/ColliderShape.h"

namespace scope {

struct ColliderDesc {
    ColliderShape shape;
    Vec3 centre;              // local offset of the shape from the owner's origin, metres
    Vec3 position;            // owner's world position, metres
    Quat rotation;            // owner's world rotation
    uint64_t userData = 0;    // returned in hits and events so the caller can find its component
    uint32_t layer = 0;       // 0..31
    bool isTrigger = false;   // reports overlaps instead of colliding; invisible to queries
    bool enabled = true;
    float friction = 0.6f;    // Coulomb coefficient, combined by product with the other side
    float restitution = 0.0f; // 0 = no bounce, 1 = elastic
};

}  // namespace scope
