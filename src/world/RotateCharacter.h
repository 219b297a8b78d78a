#pragma once
// A model that spins at a constant rate and that one finger can turn by swiping: one pixel
// of horizontal swipe turns it one degree, about its own y axis unless a flag picks x (`x`),
// reversed x (`negX`) or z (`z`), tested in that order.
#include "platform/Runtime.h"

namespace scope {

class RotateCharacter : public Behaviour {
    SCOPE_COMPONENT(RotateCharacter, Behaviour)
public:
    // Scene-set.
    Vec3 rotation;      // degrees per frame about the object's own x, y, z axes
    bool x = false;
    bool negX = false;
    bool z = false;

    static void describe(TypeBuilder<RotateCharacter>& t);
    void Update() override;
};

}  // namespace scope
