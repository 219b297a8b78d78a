#pragma once
// A dynamic body the last step moved; the caller copies the pose back to its object.
#include <cstdint>

#include "platform/physics/BodyId.h"
#include "platform/physics/ColliderId.h"
#include "platform/physics/PhysicsPose.h"

namespace scope {

struct MovedBody {
    BodyId body;
    ColliderId collider;
    uint64_t userData = 0;
    PhysicsPose pose;  // owner's pose (the collider centre offset already removed)
};

}  // namespace scope
