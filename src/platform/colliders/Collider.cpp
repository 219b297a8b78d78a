/*
 * Turns a collider's local shape into world geometry and ties its life to the physics system. The
 * derived class supplies shape(), scaled() applies the object's scale, and bounds() turns and
 * places the result. OnEnable hands the collider to the runtime's system; OnDisable or the
 * destructor takes it out again if that system still exists.
 */
#include "platform/colliders/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/colliders/PhysicsSystem.h"
#include "platform/colliders/Rigidbody.h"

namespace scope {

SCOPE_REGISTER(Collider);

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center).unit("m")
        .field("walkable", &Collider::walkable)
        .field("navObstacle", &Collider::navObstacle)
        .field("surface", &Collider::surface)
        .field("stationary", &Collider::stationary);
}

// Absolute values keep the sizes of a mirrored object positive. At scale (2, -3, 1) a capsule of
// radius 0.5 and height 2 becomes radius 1 and height 6.
Collider::Shape Collider::scaled(const Shape& s, Vec3 lossyScale) {
    const Vec3 a{std::abs(lossyScale.x), std::abs(lossyScale.y), std::abs(lossyScale.z)};
    Shape out = s;
    switch (s.kind) {
        case Shape::Kind::Box: out.size = scale(s.size, a); break;
        case Shape::Kind::Sphere: out.radius = s.radius * std::max({a.x, a.y, a.z}); break;
        case Shape::Kind::Capsule:
            out.radius = s.radius * std::max(a.x, a.z);
            out.height = s.height * a.y;
            break;
    }
    return out;
}

Rigidbody* Collider::attachedRigidbody() const {
    // A disabled body does not end the walk: an enabled one on a parent further up is still found.
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    const Shape s = scaled(shape(), t.lossyScale());
    const Quat r = t.rotation();
    // The offset is scaled before it is turned, because the scale applies along the object's own
    // axes.
    const Vec3 c = t.position() + r * scale(center, t.lossyScale());
    const Vec3 ax = r * Vec3::right(), ay = r * Vec3::up(), az = r * Vec3::forward();
    auto absv = [](Vec3 v) { return Vec3{std::abs(v.x), std::abs(v.y), std::abs(v.z)}; };
    switch (s.kind) {
        case Shape::Kind::Box: {
            Vec3 h = s.size * 0.5f;
            // Each half edge contributes along the absolute value of its turned axis. A 2 m cube
            // turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 m along x.
            return {c, absv(ax) * h.x + absv(ay) * h.y + absv(az) * h.z};
        }
        case Shape::Kind::Sphere: return {c, Vec3::one() * s.radius};
        case Shape::Kind::Capsule: {
            // Half the straight part between the caps: height 2 and radius 0.5 give 0.5, so an
            // upright capsule reaches 0.5 + 0.5 = 1 m up. The floor of 0 turns a capsule shorter
            // than its diameter into a sphere.
            float halfSegment = std::max(0.0f, s.height * 0.5f - s.radius);
            return {c, absv(ay) * halfSegment + Vec3::one() * s.radius};
        }
    }
    return {c, {}};
}

bool Collider::isInWorld() const {
    if (!system_ || systemAlive_.expired()) return false;
    return system_->colliderIdOf(*this).isSet();
}

void Collider::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::of(runtime())) s->addCollider(*this);
}

void Collider::OnDisable() {
    if (system_ && !systemAlive_.expired()) system_->removeCollider(*this, false);
}

// The derived part is already gone here, so shape() can no longer be called on this object; the
// true sets this removal apart from the one in OnDisable.
Collider::~Collider() {
    // Reached without OnDisable only when the runtime itself is torn down.
    if (system_ && !systemAlive_.expired()) system_->removeCollider(*this, true);
}

}  // namespace scope
