#pragma once
// Result of a physics query. Pointers stay valid until the hit collider is destroyed.
#include "platform/Math.h"

namespace scope {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
    Vec3 point;           // world, metres
    Vec3 normal;          // unit surface normal at the point, facing the caster
    float distance = 0;   // metres along the cast direction (sphere casts: of the centre)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body; null when static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
};

}  // namespace scope
