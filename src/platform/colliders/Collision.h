#pragma once
// What OnCollisionEnter hands each side: the other side's collider, body and object, and the
// contact. Pointers are valid for the duration of the call.
#include "platform/Math.h"

namespace scope {

class Collider;
class Rigidbody;
class GameObject;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's attached body; null when static
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 point;                      // world, metres: middle of the deepest contact
    Vec3 normal;                     // unit, pointing from the other collider towards this one
    float impulse = 0;               // total normal impulse of the first step's contacts, N*s
};

}  // namespace scope
