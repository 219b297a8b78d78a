// PhysicsWorld: rigid bodies on colliders (type, mass, drag, velocities, forces, sleep).
#include "platform/physics/PhysicsWorldImpl.h"

namespace scope {

namespace {
// The isFinite test comes first in each check so that NaN and infinity are rejected along with
// out-of-range numbers. Mass must be above zero because the library reads a mass of 0 as an
// immovable body.
void validateBodyDesc(const RigidBodyDesc& d, const char* call) {
    require(isFinite(d.mass) && d.mass > 0, call, "mass must be finite and > 0 kg");
    require(isFinite(d.linearDrag) && d.linearDrag >= 0, call,
            "linear drag must be finite and >= 0");
    require(isFinite(d.angularDrag) && d.angularDrag >= 0, call,
            "angular drag must be finite and >= 0");
}
}  // namespace

// Turns a static collider into a rigid body by swapping its collision object for a btRigidBody
// that keeps the same shape and pose. A bad description throws even when the collider handle is
// stale; a stale handle alone returns an unset BodyId. A collider carries at most one body, so a
// second call throws.
BodyId PhysicsWorld::addBody(ColliderId colliderId, const RigidBodyDesc& d) {
    const char* call = "addBody";
    validateBodyDesc(d, call);
    Impl& w = *impl_;
    ColliderSlot* c = w.find(colliderId);
    if (!c) return {};
    require(c->body == kNone, call, "the collider already has a body");
    require(c->type != ColliderShape::Type::TriangleMesh, call,
            "a triangle mesh collider cannot have a body");

    uint32_t index;
    // A recycled slot keeps the generation it holds, and that number goes into the returned id.
    // New slots start at generation 1, so a default BodyId with generation 0 cannot match one.
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = uint32_t(w.bodies.size());
        w.bodies.emplace_back();
    }
    // Take this reference only after emplace_back, which may reallocate the vector and move the
    // slots.
    BodySlot& b = w.bodies[index];
    b.alive = true;
    b.collider = colliderId.index;
    b.type = d.type;
    b.mass = d.mass;
    b.linearDrag = d.linearDrag;
    b.angularDrag = d.angularDrag;
    b.useGravity = d.useGravity;
    b.wasActive = false;

    bool wasIn = c->inWorld;
    // The world keeps raw pointers to its collision objects, so the old one must leave before the
    // assignment to c->object destroys it.
    w.removeFromWorld(*c);
    // Zero mass and inertia are only starting values; the slot's own settings are handed to
    // applyBodyState once the object is in place.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = c->object->getWorldTransform();
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    info.m_friction = c->friction;
    info.m_restitution = c->restitution;
    auto rb = std::make_unique<btRigidBody>(info);
    w.setCommon(*rb, colliderId.index);
    c->object = std::move(rb);
    c->body = index;
    w.applyBodyState(*c, b);
    // A collider that was outside the world before the call stays outside.
    if (wasIn) w.addToWorld(*c);
    return {index, b.generation};
}

// The reverse of addBody: the collider survives at its current pose as a static object, with its
// handle still valid. The collider index is copied out first because the slot is given up before
// the end.
bool PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    BodySlot* b = w.find(id);
    if (!b) return false;
    uint32_t ci = b->collider;
    ColliderSlot& c = w.colliders[ci];
    bool wasIn = c.inWorld;
    w.removeFromWorld(c);
    btTransform t = c.object->getWorldTransform();
    c.body = kNone;
    c.object = w.makeStaticObject(ci, t);
    w.freeBody(id.index);
    if (wasIn) w.addToWorld(c);
    return true;
}

bool PhysicsWorld::contains(BodyId id) const { return impl_->find(id) != nullptr; }

std::optional<ColliderId> PhysicsWorld::colliderOf(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return impl_->idOf(b->collider);
}

// The collider leaves and re-enters the world because its filter group depends on the motion type,
// and the library fixes group and mask when an object is added. Asking for the current type
// returns early and leaves the world untouched.
bool PhysicsWorld::setBodyType(BodyId id, BodyType type) {
    Impl& w = *impl_;
    BodySlot* b = w.find(id);
    if (!b) return false;
    if (b->type == type) return true;
    ColliderSlot& c = w.colliders[b->collider];
    bool wasIn = c.inWorld;
    w.removeFromWorld(c);
    b->type = type;
    w.applyBodyState(c, *b);
    if (wasIn) w.addToWorld(c);
    return true;
}
std::optional<BodyType> PhysicsWorld::bodyType(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return b->type;
}

bool PhysicsWorld::setMass(BodyId id, float kg) {
    require(isFinite(kg) && kg > 0, "setMass", "mass must be finite and > 0 kg");
    Impl& w = *impl_;
    BodySlot* b = w.find(id);
    if (!b) return false;
    // Stored for kinematic bodies too, though only a dynamic one passes it on to the library here.
    b->mass = kg;
    if (b->type == BodyType::Dynamic) {
        ColliderSlot& c = w.colliders[b->collider];
        btRigidBody* rb = btRigidBody::upcast(c.object.get());
        btVector3 inertia(0, 0, 0);
        // Inertia scales with mass and depends on the shape, so both change together: a solid
        // sphere of 2 kg and radius 0.5 m gets 0.4 * 2 * 0.25 = 0.2 kg m^2.
        c.shape->calculateLocalInertia(kg, inertia);
        rb->setMassProps(kg, inertia);
        // setMassProps changes only the local inertia; this refreshes the world-space tensor for
        // the present rotation.
        rb->updateInertiaTensor();
    }
    return true;
}
std::optional<float> PhysicsWorld::mass(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return b->mass;
}

bool PhysicsWorld::setDrag(BodyId id, float linearDrag, float angularDrag) {
    require(isFinite(linearDrag) && linearDrag >= 0, "setDrag", "linear drag must be finite and >= 0");
    require(isFinite(angularDrag) && angularDrag >= 0, "setDrag",
            "angular drag must be finite and >= 0");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    b->linearDrag = linearDrag;
    b->angularDrag = angularDrag;
    // A drag of 0.5 becomes a damping of about 0.393, which over a 0.02 s step scales velocity by
    // exp(-0.01), about 0.990.
    impl_->rigid(*b)->setDamping(dampingFor(linearDrag), dampingFor(angularDrag));
    return true;
}

bool PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    b->useGravity = useGravity;
    btRigidBody* rb = impl_->rigid(*b);
    impl_->applyGravity(*rb, *b);
    // Without waking it, a body asleep in mid-air would go on hanging there after gravity is
    // switched on.
    rb->activate(true);
    return true;
}

// Shares its whole path with teleport; the flag passed to place is what tells the two apart.
bool PhysicsWorld::setTransform(BodyId id, Vec3 position, Quat rotation) {
    const BodySlot* b = impl_->find(id);
    if (!b) return false;
    return impl_->place(impl_->idOf(b->collider), position, rotation, false, "setTransform");
}
bool PhysicsWorld::teleport(BodyId id, Vec3 position, Quat rotation) {
    const BodySlot* b = impl_->find(id);
    if (!b) return false;
    return impl_->place(impl_->idOf(b->collider), position, rotation, true, "teleport");
}
std::optional<PhysicsPose> PhysicsWorld::pose(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    // Goes through ownerPose because the shape may sit at an offset from its owner's origin.
    return Impl::ownerPose(impl_->colliders[b->collider]);
}

// Sets the pattern for the setters below: non-finite input throws before the lookup, a stale id
// returns false, and a kinematic body is left alone but still returns true. So true means the body
// exists, not that its motion changed.
bool PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    requireVec(v, "setLinearVelocity", "velocity");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    rb->setLinearVelocity(toBt(v));
    // Sleeping bodies are not integrated, so the new velocity would have no effect until something
    // else woke the body. Waking also restarts its sleep timer.
    rb->activate(true);
    return true;
}
std::optional<Vec3> PhysicsWorld::linearVelocity(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(impl_->rigid(*b)->getLinearVelocity());
}

bool PhysicsWorld::setAngularVelocityDegrees(BodyId id, Vec3 degreesPerSecond) {
    requireVec(degreesPerSecond, "setAngularVelocityDegrees", "angular velocity");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    // The library works in radians: 180 degrees per second is stored as about 3.14.
    rb->setAngularVelocity(toBt(degreesPerSecond * kDegToRad));
    rb->activate(true);
    return true;
}
std::optional<Vec3> PhysicsWorld::angularVelocityDegrees(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(impl_->rigid(*b)->getAngularVelocity()) * kRadToDeg;
}

// Forces add up until the next step, so a steady push needs a call before each one. 10 N on 2 kg
// over a 0.02 s step adds 0.1 m/s.
bool PhysicsWorld::addForce(BodyId id, Vec3 newtons) {
    requireVec(newtons, "addForce", "force");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    rb->applyCentralForce(toBt(newtons));  // cleared by the library after each step
    rb->activate(true);
    return true;
}

bool PhysicsWorld::addTorque(BodyId id, Vec3 newtonMetres) {
    requireVec(newtonMetres, "addTorque", "torque");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    rb->applyTorque(toBt(newtonMetres));
    rb->activate(true);
    return true;
}

// Changes velocity at once, whatever the step length: 10 N*s on 2 kg adds 5 m/s.
bool PhysicsWorld::addImpulse(BodyId id, Vec3 newtonSeconds) {
    requireVec(newtonSeconds, "addImpulse", "impulse");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    rb->applyCentralImpulse(toBt(newtonSeconds));
    rb->activate(true);
    return true;
}

bool PhysicsWorld::addImpulseAtPoint(BodyId id, Vec3 newtonSeconds, Vec3 worldPoint) {
    requireVec(newtonSeconds, "addImpulseAtPoint", "impulse");
    requireVec(worldPoint, "addImpulseAtPoint", "point");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    // The library wants the lever arm from the centre of mass, not a world point. With the centre
    // at (0,1,0) and the point at (0,2,0) the arm is (0,1,0), so an impulse along +X also spins
    // the body about -Z.
    rb->applyImpulse(toBt(newtonSeconds), toBt(worldPoint) - rb->getCenterOfMassPosition());
    rb->activate(true);
    return true;
}

bool PhysicsWorld::sleep(BodyId id) {
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    // Velocities are cleared so that the body does not resume its old motion when it wakes.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
    return true;
}

bool PhysicsWorld::wakeUp(BodyId id) {
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    impl_->rigid(*b)->activate(true);
    return true;
}

std::optional<bool> PhysicsWorld::isSleeping(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    // A kinematic body counts as awake whatever activation state the library holds for it.
    if (b->type != BodyType::Dynamic) return false;
    return !impl_->rigid(*b)->isActive();
}

}  // namespace scope
