#pragma once
// Position and rotation of a collider's owner in world space (metres, unit quaternion).
#include "platform/Math.h"

namespace scope {

struct PhysicsPose {
    Vec3 position;
    Quat rotation;
};

}  // namespace scope
