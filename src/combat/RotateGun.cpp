/*
 * Turns the first finger's sideways drag into torque on the rigid body found in Start.
 */
#include "combat/RotateGun.h"

#include "platform/colliders/Rigidbody.h"

namespace scope {
SCOPE_REGISTER(RotateGun);

void RotateGun::Start() { rb = GetComponent<Rigidbody>(); }

void RotateGun::Update() {
    const Input& in = runtime().input();
    if (in.touchCount() == 0) return;
    touch = in.touches().front();  // a second finger does not steer
    if (touch.phase != TouchPhase::Moved) return;
    Rigidbody* body = rb.get();
    if (!body) return;
    Vec3 down = -Vec3::up();
    // At the default 500, a 10 pixel drag in a 0.02 s frame gives 10 x 500 x 0.02 = 100.
    body->AddTorque(down * touch.deltaPosition.x * rotateSpeedModifier * runtime().time().deltaTime, ForceMode::Force);
}

}  // namespace scope
