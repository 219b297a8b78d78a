#pragma once
// A shot's impact as the player sees it (KitHooks::impact, ImpactRecord::report).
#include "platform/Math.h"
#include "platform/colliders/SurfaceKind.h"

namespace scope {

class GameObject;

struct Impact {
    Vec3 point;   // world, metres
    Vec3 normal;  // unit, facing back along the shot
    SurfaceKind surface = SurfaceKind::Concrete;
    GameObject* object = nullptr;  // what was struck; a hole moves with it
};

}  // namespace scope
