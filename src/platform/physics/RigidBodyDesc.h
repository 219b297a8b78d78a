#pragma once
// Properties of a rigid body attached to a collider.
#include "platform/physics/BodyType.h"

namespace scope {

struct RigidBodyDesc {
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;          // kg, > 0; kept while kinematic so a switch to dynamic uses it
    float linearDrag = 0.0f;    // 1/s: velocity decays as exp(-drag * t)
    float angularDrag = 0.05f;  // 1/s: angular velocity decays as exp(-drag * t)
    bool useGravity = true;
};

}  // namespace scope
