#include "world/BillBoard.h"

#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(BillBoard);

void BillBoard::Update() {
    Camera* cam = Camera::main(runtime());
    if (!cam) return;
    const Vec3 toCamera = cam->transform().position() - transform().position();
    if (toCamera.sqrLength() < 1e-12f) return;
    // Facing the camera with the world's down as the up hint: the level view, rolled half a
    // turn about the facing direction.
    const Quat facing = Quat::lookRotation(toCamera) * Quat::angleAxis(180, Vec3::forward());
    transform().setRotation(facing.normalized());
}

}  // namespace scope
