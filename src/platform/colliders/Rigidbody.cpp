/*
 * Forwards a body's forces, velocities and sleep state to the physics world, keeping no copy of
 * them here. Enabling joins the runtime's physics system, and disabling or destruction leaves it.
 * Calls that touch the world first look up the live system and the world body anew, so a handle is
 * not held between calls. When either is missing, commands do nothing and reads give zero or
 * false. Bad input is reported through the system's log instead of reaching the caller as an
 * exception.
 */
#include "platform/colliders/Rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "platform/GameObject.h"
#include "platform/colliders/PhysicsSystem.h"

namespace scope {

SCOPE_REGISTER(Rigidbody);

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass).unit("kg").atLeast(0)
        .field("drag", &Rigidbody::drag).unit("1/s").atLeast(0)
        .field("angularDrag", &Rigidbody::angularDrag).unit("1/s").atLeast(0)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity);
    t.op("SetKinematic", &Rigidbody::setKinematic).op("Sleep", &Rigidbody::Sleep).op("WakeUp", &Rigidbody::WakeUp);
}

namespace {

// The live system and this body's world handle; false when not simulated.
struct Sim {
    // Left null when the system is gone; a live system can still give an unset body, for example
    // when there is no collider to simulate, so the test below needs both.
    PhysicsSystem* system = nullptr;
    BodyId body;
    explicit operator bool() const { return system && body.isSet(); }
};

Sim simOf(PhysicsSystem* s, const Rigidbody& rb) { return s ? Sim{s, s->bodyOf(rb)} : Sim{}; }

bool finiteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The weak pointer expires with the system, so it is tested before the raw pointer is used;
// system_ alone would still look valid after the system's destruction.
PhysicsSystem* Rigidbody::liveSystem() const { return system_ && !systemAlive_.expired() ? system_ : nullptr; }

// Asks the runtime, since system_ is set only while registered. With no system installed the body
// stays unregistered, and PhysicsSystem::install takes it in later.
void Rigidbody::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::of(runtime())) s->addRigidbody(*this);
}

void Rigidbody::OnDisable() {
    if (system_ && !systemAlive_.expired()) system_->removeRigidbody(*this, false);
}

// A component can outlive its system, hence the expiry test; the true flag marks this as
// destruction, where OnDisable passes false.
Rigidbody::~Rigidbody() {
    if (system_ && !systemAlive_.expired()) system_->removeRigidbody(*this, true);
}

// The field is written first because applyKinematic reads it from this object. While unregistered,
// only the field changes.
void Rigidbody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (system_ && !systemAlive_.expired()) system_->applyKinematic(*this);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return;
    if (!finiteVec(f)) {
        sim.system->report("Rigidbody.AddForce on " + objectPath(&gameObject()) + ": the force must be finite");
        return;
    }
    PhysicsWorld& w = sim.system->world();
    // Mass turns the two mass-independent modes into a force or an impulse: a VelocityChange of 3
    // m/s on a 2 kg body becomes an impulse of 6 N*s. If the world gives no mass, 1 kg is assumed.
    const float m = w.mass(sim.body).value_or(1.0f);
    switch (mode) {
        case ForceMode::Force: w.addForce(sim.body, f); break;
        case ForceMode::Acceleration: w.addForce(sim.body, f * m); break;
        case ForceMode::Impulse: w.addImpulse(sim.body, f); break;
        case ForceMode::VelocityChange: w.addImpulse(sim.body, f * m); break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return;
    if (!finiteVec(torque)) {
        sim.system->report("Rigidbody.AddTorque on " + objectPath(&gameObject()) + ": the torque must be finite");
        return;
    }
    PhysicsWorld& w = sim.system->world();
    switch (mode) {
        case ForceMode::Force: w.addTorque(sim.body, torque); break;
        // An angular impulse is the torque that, held for one step, gives the same change.
        case ForceMode::Impulse: w.addTorque(sim.body, torque / Time::fixedDeltaTime); break;
        case ForceMode::VelocityChange:
            // Adds straight to the spin in degrees per second, so the body's inertia plays no
            // part; a missing reading counts as zero.
            w.setAngularVelocityDegrees(sim.body, w.angularVelocityDegrees(sim.body).value_or(Vec3{}) + torque);
            break;
        case ForceMode::Acceleration:
            // Adds one step's worth of spin: 90 deg/s^2 over 0.02 s gives 1.8 deg/s. Game code
            // must call it every fixed step to keep accelerating.
            w.setAngularVelocityDegrees(sim.body, w.angularVelocityDegrees(sim.body).value_or(Vec3{}) +
                                                      torque * Time::fixedDeltaTime);
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return;
    if (!finiteVec(f) || !finiteVec(p)) {
        sim.system->report("Rigidbody.AddForceAtPosition on " + objectPath(&gameObject()) +
                           ": the force and the position must be finite");
        return;
    }
    PhysicsWorld& w = sim.system->world();
    const float m = w.mass(sim.body).value_or(1.0f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // A force off the centre of mass is the same force there plus its moment.
            Vec3 force = mode == ForceMode::Force ? f : f * m;
            w.addForce(sim.body, force);
            // The moment uses the force already scaled by mass, so both parts agree. An arm of (1,
            // 0, 0) m and a force of (0, 10, 0) N give a torque of (0, 0, 10) N*m.
            w.addTorque(sim.body, cross(p - sim.system->centreOfMass(*this), force));
            break;
        }
        // The world takes the point itself here, so no separate moment is added.
        case ForceMode::Impulse: w.addImpulseAtPoint(sim.body, f, p); break;
        case ForceMode::VelocityChange: w.addImpulseAtPoint(sim.body, f * m, p); break;
    }
}

Vec3 Rigidbody::velocity() const {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return {};
    return sim.system->world().linearVelocity(sim.body).value_or(Vec3{});
}

void Rigidbody::setVelocity(Vec3 v) {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return;
    // Unlike the force calls, the input is not checked beforehand: the world's invalid_argument is
    // caught and logged with the object's path. Other exception types pass through.
    try {
        sim.system->world().setLinearVelocity(sim.body, v);
    } catch (const std::invalid_argument& e) {
        sim.system->report("Rigidbody.setVelocity on " + objectPath(&gameObject()) + ": " + e.what());
    }
}

Vec3 Rigidbody::angularVelocity() const {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return {};
    return sim.system->world().angularVelocityDegrees(sim.body).value_or(Vec3{});
}

void Rigidbody::setAngularVelocity(Vec3 v) {
    const Sim sim = simOf(liveSystem(), *this);
    if (!sim) return;
    try {
        sim.system->world().setAngularVelocityDegrees(sim.body, v);
    } catch (const std::invalid_argument& e) {
        sim.system->report("Rigidbody.setAngularVelocity on " + objectPath(&gameObject()) + ": " + e.what());
    }
}

void Rigidbody::Sleep() {
    const Sim sim = simOf(liveSystem(), *this);
    if (sim) sim.system->world().sleep(sim.body);
}

void Rigidbody::WakeUp() {
    const Sim sim = simOf(liveSystem(), *this);
    if (sim) sim.system->world().wakeUp(sim.body);
}

bool Rigidbody::IsSleeping() const {
    const Sim sim = simOf(liveSystem(), *this);
    // A body that is not simulated counts as awake.
    return sim && sim.system->world().isSleeping(sim.body).value_or(false);
}

Collider* Rigidbody::simulatedCollider() const {
    PhysicsSystem* s = liveSystem();
    return s ? s->simulatedCollider(*this) : nullptr;
}

}  // namespace scope
