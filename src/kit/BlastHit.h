#pragma once
// One collider caught by a blast (a mine's explosion), handed to KitHooks::blastHit so the
// game can route it to its damage behaviours as an explosion that is not the player's.
#include "platform/Math.h"

namespace scope {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class Transform;

struct BlastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;    // its attached rigid body, may be null
    float damage = 0;                  // after fall-off with distance
    Vec3 direction;                    // unit direction from the blast centre to the collider
    Vec3 origin;                       // blast centre, world
    Transform* attacker = nullptr;     // the exploding object's transform
    Component* source = nullptr;       // the component that exploded (a Mine)
    bool isPlayer = false;
    bool isExplosion = true;
};

}  // namespace scope
