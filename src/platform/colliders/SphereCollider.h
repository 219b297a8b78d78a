#pragma once
// A sphere of `radius` metres centred on `center`.
#include "platform/colliders/Collider.h"

namespace scope {

class SphereCollider : public Collider {
    SCOPE_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);
    Shape shape() const override { return {Shape::Kind::Sphere, Vec3::one(), radius, 2.0f}; }
};

}  // namespace scope
