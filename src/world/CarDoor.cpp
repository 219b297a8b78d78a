/*
 * Swings a door by moving an openness value between 0 and 1 towards the animator's state, then
 * turning that into a rotation from the shut pose recorded in Start.
 */
#include "world/CarDoor.h"

#include <algorithm>

#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(CarDoor);

void CarDoor::describe(TypeBuilder<CarDoor>& t) {
    t.field("car", &CarDoor::car);
    t.field("openAngle", &CarDoor::openAngle).unit("degrees").field("swingSeconds", &CarDoor::swingSeconds).unit("s").atLeast(0);
}

void CarDoor::Start() {
    shut_ = transform().localRotation;
    if (!car)
        for (Transform* t = transform().parent(); t && !car; t = t->parent()) car = t->gameObject().GetComponent<Animator>();
}

void CarDoor::Update() {
    const Animator* a = car.get();
    float target = a && a->state() == "DoorOpen" ? 1.0f : 0.0f;
    float step = swingSeconds > 0 ? runtime().time().deltaTime / swingSeconds : 1;
    // The value moves from where it is, so a swing reversed midway turns back without a jump. At
    // 0.6 s, a 0.03 s frame adds 0.05.
    open_ = target > open_ ? std::min(target, open_ + step) : std::max(target, open_ - step);
    float eased = open_ * open_ * (3 - 2 * open_);
    transform().localRotation = shut_ * Quat::euler(0, openAngle * eased, 0);
}

}  // namespace scope
