#pragma once
// Rigid-body world of the runtime: colliders, rigid bodies, layer filtering, casts and the
// per-step trigger / collision events. Units: metres, seconds, kilograms; angular quantities
// in degrees. The physics library stays behind the pimpl.
//
// Handles: every call taking a ColliderId or BodyId is safe with a stale handle. Mutators then
// return false, getters return std::nullopt, and nothing else happens ("gone"). Arguments that
// can never be right (NaN, negative radius, layer 32, ...) throw std::invalid_argument naming
// the call and the argument.
//
// Who collides with whom:
//   - static colliders (no body) and kinematic bodies never generate contacts with each other;
//   - a dynamic body collides with every solid collider;
//   - a trigger reports overlaps with any enabled collider, as long as at least one of the two
//     has a rigid body (two static colliders never produce events);
//   - on top of that, the 32x32 layer matrix and per-pair ignores must allow the pair.
// Triggers and disabled colliders are invisible to every query.
//
// Events: step() replaces the event lists with the edges of that step. Removing or disabling a
// collider that overlapped or touched something produces the matching exit events in the next
// step's lists, with the old (now possibly stale) ids and their user values.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Math.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/BodyType.h"
#include "platform/physics/ColliderDesc.h"
#include "platform/physics/ColliderId.h"
#include "platform/physics/CollisionEvent.h"
#include "platform/physics/MovedBody.h"
#include "platform/physics/PhysicsHit.h"
#include "platform/physics/PhysicsPose.h"
#include "platform/physics/RigidBodyDesc.h"
#include "platform/physics/TriggerEvent.h"

namespace scope {

class PhysicsWorld {
public:
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr uint32_t kLayerCount = 32;
    // Casts longer than this (metres) are clamped; it also stands in for "infinite".
    static constexpr float kMaxQueryDistance = 100000.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    // --- world -----------------------------------------------------------------------------
    void setGravity(Vec3 metresPerSecond2);
    Vec3 gravity() const;

    // Advances exactly one step of dt seconds (> 0) and rebuilds the event and moved-body
    // lists. The spans below stay valid until the next step().
    void step(float dt);
    std::span<const TriggerEvent> triggerEvents() const;
    std::span<const CollisionEvent> collisionEvents() const;
    std::span<const MovedBody> movedBodies() const;

    // --- colliders -------------------------------------------------------------------------
    ColliderId addCollider(const ColliderDesc& desc);
    bool removeCollider(ColliderId id);  // also removes its body
    bool contains(ColliderId id) const;
    size_t colliderCount() const;

    // Moves the owner to a new pose. Static collider: teleports. Kinematic body: the pose is
    // reached over the next step, and the implied velocity pushes dynamic bodies. Dynamic
    // body: teleports, velocity kept.
    bool setTransform(ColliderId id, Vec3 position, Quat rotation);
    // Like setTransform, but a kinematic body arrives with no implied velocity (spawning).
    bool teleport(ColliderId id, Vec3 position, Quat rotation);
    std::optional<PhysicsPose> pose(ColliderId id) const;

    bool setEnabled(ColliderId id, bool enabled);
    std::optional<bool> isEnabled(ColliderId id) const;
    bool setTrigger(ColliderId id, bool isTrigger);
    std::optional<bool> isTrigger(ColliderId id) const;
    bool setLayer(ColliderId id, uint32_t layer);
    std::optional<uint32_t> layer(ColliderId id) const;
    bool setUserData(ColliderId id, uint64_t userData);
    std::optional<uint64_t> userData(ColliderId id) const;
    std::optional<BodyId> bodyOf(ColliderId id) const;  // unset BodyId when static

    // --- filtering -------------------------------------------------------------------------
    void setLayerCollision(uint32_t layerA, uint32_t layerB, bool collide);
    bool layersCollide(uint32_t layerA, uint32_t layerB) const;
    // Stops (or resumes) contacts and trigger events between two particular colliders.
    bool ignorePair(ColliderId a, ColliderId b, bool ignore = true);
    bool isPairIgnored(ColliderId a, ColliderId b) const;

    // --- rigid bodies ----------------------------------------------------------------------
    // Attaches a body to a collider (one body per collider; triangle meshes stay static).
    // Returns an unset BodyId when the collider is gone.
    BodyId addBody(ColliderId collider, const RigidBodyDesc& desc);
    bool removeBody(BodyId id);  // the collider stays, as a static one
    bool contains(BodyId id) const;
    std::optional<ColliderId> colliderOf(BodyId id) const;

    bool setBodyType(BodyId id, BodyType type);  // zeroes velocities and wakes the body
    std::optional<BodyType> bodyType(BodyId id) const;
    bool setMass(BodyId id, float kg);
    std::optional<float> mass(BodyId id) const;
    // Drag d (1/s): each step velocity is multiplied by exp(-d*dt), which matches the usual
    // 1/(1+d*dt) to within (d*dt)^2/2 and is independent of the step length.
    bool setDrag(BodyId id, float linearDrag, float angularDrag);
    bool setUseGravity(BodyId id, bool useGravity);

    bool setTransform(BodyId id, Vec3 position, Quat rotation);
    bool teleport(BodyId id, Vec3 position, Quat rotation);
    std::optional<PhysicsPose> pose(BodyId id) const;

    // Velocity and force calls only affect dynamic bodies (kinematic: accepted, ignored) and
    // wake the body.
    bool setLinearVelocity(BodyId id, Vec3 metresPerSecond);
    std::optional<Vec3> linearVelocity(BodyId id) const;
    bool setAngularVelocityDegrees(BodyId id, Vec3 degreesPerSecond);
    std::optional<Vec3> angularVelocityDegrees(BodyId id) const;
    bool addForce(BodyId id, Vec3 newtons);        // acts during the next step only
    bool addTorque(BodyId id, Vec3 newtonMetres);  // acts during the next step only
    bool addImpulse(BodyId id, Vec3 newtonSeconds);  // velocity changes now by J/m
    bool addImpulseAtPoint(BodyId id, Vec3 newtonSeconds, Vec3 worldPoint);

    bool sleep(BodyId id);
    bool wakeUp(BodyId id);
    std::optional<bool> isSleeping(BodyId id) const;

    // --- queries (skip triggers and disabled colliders; layerMask bit i = layer i) ---------
    std::optional<PhysicsHit> raycast(Vec3 origin, Vec3 direction,
                                      float maxDistance = kMaxQueryDistance,
                                      uint32_t layerMask = kAllLayers) const;
    // Every collider the ray crosses, once each (its nearest hit), sorted by distance.
    std::vector<PhysicsHit> raycastAll(Vec3 origin, Vec3 direction,
                                       float maxDistance = kMaxQueryDistance,
                                       uint32_t layerMask = kAllLayers) const;
    std::optional<PhysicsHit> linecast(Vec3 from, Vec3 to, uint32_t layerMask = kAllLayers) const;
    // Sweeps a sphere of `radius` from origin; distance is how far its centre travelled.
    // Colliders the sphere already overlaps at the origin are skipped, as rays starting inside
    // a collider pass through it.
    std::optional<PhysicsHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance = kMaxQueryDistance,
                                         uint32_t layerMask = kAllLayers) const;
    // Colliders touching or inside the sphere, sorted by handle.
    std::vector<ColliderId> overlapSphere(Vec3 centre, float radius,
                                          uint32_t layerMask = kAllLayers) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
