/*
 * Adds a fixed turn and then any swipe turn on each frame, so the spin carries on under the
 * finger.
 */
#include "world/RotateCharacter.h"

namespace scope {
SCOPE_REGISTER(RotateCharacter);

void RotateCharacter::describe(TypeBuilder<RotateCharacter>& t) {
    t.field("rotation", &RotateCharacter::rotation).unit("degrees/frame")
        .field("x", &RotateCharacter::x)
        .field("negX", &RotateCharacter::negX)
        .field("z", &RotateCharacter::z);
}

void RotateCharacter::Update() {
    Transform& me = transform();
    me.Rotate(rotation);
    const Input& in = runtime().input();
    // Two or more fingers are ignored, and with none the list has no front to read.
    if (in.touchCount() != 1) return;
    const Touch& touch = in.touches().front();
    if (touch.phase != TouchPhase::Moved) return;
    const float d = touch.deltaPosition.x;  // pixels, one degree each
    // The first flag set wins: with x and z both set, a 30 pixel swipe turns 30 degrees about x
    // only.
    if (x) me.Rotate({d, 0, 0});
    else if (negX) me.Rotate({-d, 0, 0});
    else if (z) me.Rotate({0, 0, d});
    else me.Rotate({0, d, 0});
}

}  // namespace scope
