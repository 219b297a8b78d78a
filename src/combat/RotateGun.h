#pragma once
// Spins a displayed rifle about the vertical axis while a finger drags sideways across the
// screen; the rigid body's angular drag slows it down afterwards.
#include "platform/Input.h"
#include "platform/Runtime.h"

namespace scope {

class Rigidbody;

class RotateGun : public Behaviour {
    SCOPE_COMPONENT(RotateGun, Behaviour)
public:
    // Torque = this x the finger's sideways movement (pixels) x the frame's game time step.
    float rotateSpeedModifier = 500.0f;

    static void describe(TypeBuilder<RotateGun>& t) {
        t.field("rotateSpeedModifier", &RotateGun::rotateSpeedModifier);
    }

    void Start() override;
    void Update() override;

private:
    Touch touch;
    Vec2 touchPosition;  // not read
    Quat rotationY;      // not read
    Ref<Rigidbody> rb;
};

}  // namespace scope
