#pragma once
// What the player's shot hit, handed to the game's combat layer (KitHooks::shotHit).
#include "platform/Math.h"
#include "platform/colliders/RaycastHit.h"
#include "platform/colliders/SurfaceKind.h"

namespace scope {

class Transform;
class WeaponController;

struct ShotHit {
    RaycastHit hit;                 // the ray's closest hit (collider, object, point, normal)
    SurfaceKind surface = SurfaceKind::Concrete;  // what it met (surfaceOf the hit), never Auto
    float damage = 0;               // the weapon's damage per shot, before any body-part factor
    Vec3 direction;                 // unit direction of the shot, world
    Vec3 attackerPosition;          // the player camera's position, world
    Transform* attacker = nullptr;  // the weapon's transform
    bool isPlayer = true;
    bool isExplosion = false;
    WeaponController* weapon = nullptr;
};

}  // namespace scope
