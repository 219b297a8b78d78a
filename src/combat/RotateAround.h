#pragma once
// Orbits the bullet camera around the body part the bullet flies to, looking at it.
#include "platform/Runtime.h"

namespace scope {

class RotateAround : public Behaviour {
    SCOPE_COMPONENT(RotateAround, Behaviour)
public:
    bool rotate = false;
    Ref<GameObject> target;  // the point it looks at and orbits
    float speed = 50;        // degrees per second of game time

    static void describe(TypeBuilder<RotateAround>& t) {
        t.field("rotate", &RotateAround::rotate).field("target", &RotateAround::target);
        t.field("speed", &RotateAround::speed).unit("degrees/s");
    }

    void Start() override;
    void Update() override;
};

}  // namespace scope
