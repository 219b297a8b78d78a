#include "combat/RotateAround.h"

namespace scope {
SCOPE_REGISTER(RotateAround);

void RotateAround::Start() {
    if (target) rotate = true;
}

void RotateAround::Update() {
    if (!rotate) return;
    GameObject* t = target.get();
    if (!t) return;  // the body part went with its NPC: nothing left to orbit
    Transform& me = transform();
    Vec3 pivot = t->transform().position();
    me.LookAt(pivot);
    // Orbit about the world up axis through the pivot; the view turns with the position so
    // the camera keeps facing the target.
    Quat turn = Quat::angleAxis(speed * runtime().time().deltaTime, Vec3::up());
    me.setPosition(pivot + turn * (me.position() - pivot));
    me.setRotation((turn * me.rotation()).normalized());
}

}  // namespace scope
