#pragma once
// A capsule along local Y: `height` metres end to end (caps included), `radius` metres thick.
// One shorter than its diameter acts as a sphere of that radius.
#include "platform/colliders/Collider.h"

namespace scope {

class CapsuleCollider : public Collider {
    SCOPE_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    static void describe(TypeBuilder<CapsuleCollider>& t);
    Shape shape() const override { return {Shape::Kind::Capsule, Vec3::one(), radius, height}; }
};

}  // namespace scope
