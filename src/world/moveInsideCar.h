#pragma once
// Pins the seated character of the car escape to its seat point until the car sequence
// switches this off and the car carries the character away.
#include "platform/Runtime.h"

namespace scope {

class moveInsideCar : public Behaviour {
    SCOPE_COMPONENT(moveInsideCar, Behaviour)
public:
    // The seat of the escape car in the level scene, world metres.
    static constexpr Vec3 kSeat{172.52f, 5.197f, 153.11f};
    // Closer than this (metres) counts as already there.
    static constexpr float kTolerance = 1e-5f;

    void Update() override;
};

}  // namespace scope
