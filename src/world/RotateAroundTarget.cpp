/*
 * Reads the target's position on each frame, so the orbit follows a moving target.
 */
#include "world/RotateAroundTarget.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(RotateAroundTarget);

void RotateAroundTarget::describe(TypeBuilder<RotateAroundTarget>& t) {
    t.field("target", &RotateAroundTarget::target)
        .field("speed", &RotateAroundTarget::speed).unit("degrees/s");
}

void RotateAroundTarget::Update() {
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 pivot = t->transform().position();
    transform().LookAt(pivot);
    // At the default speed a full circle takes 360 / 5 = 72 s; a negative speed orbits the other
    // way.
    world::rotateAround(transform(), pivot, Vec3::up(), speed * runtime().time().deltaTime);
}

}  // namespace scope
