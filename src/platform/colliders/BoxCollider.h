#pragma once
// A box of `size` (full edge lengths, metres) centred on `center`.
#include "platform/colliders/Collider.h"

namespace scope {

class BoxCollider : public Collider {
    SCOPE_COMPONENT(BoxCollider, Collider)
public:
    Vec3 size{1, 1, 1};
    static void describe(TypeBuilder<BoxCollider>& t);
    Shape shape() const override { return {Shape::Kind::Box, size, 0.5f, 2.0f}; }
};

}  // namespace scope
