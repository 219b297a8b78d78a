#pragma once
// Puts the first live collider on its object under simulation (dynamic) or under the
// transform's control while pushing dynamic bodies (kinematic). Colliders on child objects,
// and further colliders on this object, follow their transforms as kinematic shapes.
// A Rigidbody with no live collider on its own object simulates nothing: its velocity reads
// zero and forces are dropped.
//
// Field changes (mass, drag, angularDrag, isKinematic, useGravity) take effect at the next
// physics step; setKinematic() at once. Dynamic bodies write their pose to the object after
// every step; moving a dynamic body's transform from game code teleports it (velocity kept).
// Units: metres, seconds, kilograms, degrees (angular velocities in degrees per second).
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/colliders/ForceMode.h"

namespace scope {

class PhysicsSystem;
class Collider;

class Rigidbody : public Component {
    SCOPE_COMPONENT(Rigidbody, Component)
public:
    float mass = 1.0f;          // kg, > 0
    float drag = 0.0f;          // 1/s: velocity decays as exp(-drag * t)
    float angularDrag = 0.05f;  // 1/s
    bool isKinematic = false;
    bool useGravity = true;

    static void describe(TypeBuilder<Rigidbody>& t);

    void setKinematic(bool kinematic);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Torque about the centre of mass: N*m (Force), N*m*s (Impulse), deg/s^2 (Acceleration),
    // deg/s (VelocityChange).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
    Vec3 velocity() const;  // m/s; zero while kinematic or not simulated
    void setVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;  // deg/s
    void setAngularVelocity(Vec3 degreesPerSecond);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    // The collider the body simulates; null when there is none.
    Collider* simulatedCollider() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* liveSystem() const;
    PhysicsSystem* system_ = nullptr;  // set while registered
    std::weak_ptr<void> systemAlive_;
    uint32_t entry_ = 0xFFFFFFFFu;  // table slot of the simulated collider
    // Field values the world holds, to notice changes at the next step.
    float appliedMass_ = 1.0f, appliedDrag_ = 0.0f, appliedAngularDrag_ = 0.05f;
    bool appliedKinematic_ = false, appliedUseGravity_ = true;
};

}  // namespace scope
