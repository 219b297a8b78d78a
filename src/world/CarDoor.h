#pragma once
// A car's door on its hinge (this object, at the door's front edge): it swings open while the
// car's animator is in its "DoorOpen" state and shut again otherwise ("DoorClose"), easing
// in and out over `swingSeconds` of game time, so a person getting in or out is seen to use it.
#include "platform/Runtime.h"

namespace scope {

class Animator;

class CarDoor : public Behaviour {
    SCOPE_COMPONENT(CarDoor, Behaviour)
public:
    Ref<Animator> car;         // the car's animator; the nearest one above if unset
    float openAngle = 70;      // degrees about the hinge's up axis; positive swings a left door out
    float swingSeconds = 0.6f;

    static void describe(TypeBuilder<CarDoor>& t);
    void Start() override;
    void Update() override;

    // 0 shut .. 1 wide open.
    float openness() const { return open_; }

private:
    Quat shut_;
    float open_ = 0;
};

}  // namespace scope
