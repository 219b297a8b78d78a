#pragma once
// Orbits `target` about the world up axis while facing it, `speed` degrees per second of
// game time (so it stops while the game is paused).
#include "platform/Runtime.h"

namespace scope {

class RotateAroundTarget : public Behaviour {
    SCOPE_COMPONENT(RotateAroundTarget, Behaviour)
public:
    Ref<GameObject> target;  // scene-set
    float speed = 5;         // scene-set; degrees per second

    static void describe(TypeBuilder<RotateAroundTarget>& t);
    void Update() override;
};

}  // namespace scope
