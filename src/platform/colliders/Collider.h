#pragma once
// Base of the shapes a scene object collides, triggers and is hit by queries with.
//
// A collider is in the physics world while it is live (enabled, on an object active in the
// hierarchy): it joins its runtime's PhysicsSystem when enabled and leaves when disabled or
// destroyed. Its pose, size and lossy scale follow the object at each physics step.
// Which body it moves with:
//   - no Rigidbody on its object or any parent: a static collider;
//   - the first live collider (component order) on an object with a Rigidbody: simulated by
//     that body (the physics world gives a body one shape);
//   - any other collider under a Rigidbody (further colliders on the same object, colliders on
//     child objects): a kinematic shape that follows its own transform, so queries and
//     triggers see it and dynamic bodies are pushed by it.
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/colliders/Bounds.h"
#include "platform/colliders/SurfaceKind.h"

namespace scope {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
    SCOPE_COMPONENT(Collider, Component)
public:
    bool isTrigger = false;   // reports overlaps instead of colliding; invisible to queries
    Vec3 center;              // local offset of the shape from the object's origin, metres
    bool walkable = false;    // the navigation mesh is built from walkable colliders
    bool navObstacle = true;  // static, solid, not walkable: carved out of the navigation mesh
    SurfaceKind surface = SurfaceKind::Auto;  // what a shot meets; "auto" chooses from the object
    // Static and never moved, turned, resized or changed while its scene is loaded (a city's
    // kerbside car): the physics system places it once and then no longer looks at it each
    // step, which a street of hundreds of props would otherwise cost every frame. Enabled
    // again after a disable, it is placed anew; any other change is not seen.
    bool stationary = false;

    static void describe(TypeBuilder<Collider>& t);

    // Geometry before scale, in the collider's local frame (metres).
    struct Shape {
        enum class Kind { Box, Sphere, Capsule };
        Kind kind = Kind::Box;
        Vec3 size{1, 1, 1};   // Box: full edge lengths
        float radius = 0.5f;  // Sphere, Capsule
        float height = 2.0f;  // Capsule: total height along local Y, caps included
        bool operator==(const Shape&) const = default;
    };
    virtual Shape shape() const = 0;
    // The shape with a lossy scale applied: boxes scale per axis, spheres by the largest axis,
    // capsules' radius by the larger of x and z and their height by y (absolute values).
    static Shape scaled(const Shape& s, Vec3 lossyScale);

    // The Rigidbody on this object or the nearest parent that is enabled; null when none.
    Rigidbody* attachedRigidbody() const;
    // World AABB of the shape at the object's current transform.
    Bounds bounds() const;
    // True while the collider is in a physics world (live, a system installed, a valid shape).
    bool isInWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;   // set while registered
    std::weak_ptr<void> systemAlive_;   // guards the teardown order of runtime and system
    uint32_t entry_ = 0xFFFFFFFFu;      // slot in the system's collider table
};

}  // namespace scope
