// PhysicsWorld: the world, its step and events, colliders, layers and ignored pairs.
#include "platform/physics/PhysicsWorldImpl.h"

namespace scope {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// The destructor and the moves are defaulted here because a unique_ptr to Impl can only be
// destroyed where Impl is complete, and PhysicsWorld.h merely declares it.
PhysicsWorld::~PhysicsWorld() = default;
// Moving hands over the heap pointer only, so the Impl keeps its address and the back pointer in
// its pair filter stays valid. The moved-from world has a null impl_ and is fit only for
// destruction or assignment.
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

// --- world -------------------------------------------------------------------------------

void PhysicsWorld::setGravity(Vec3 g) {
    requireVec(g, "setGravity", "gravity");
    impl_->world.setGravity(toBt(g));
    // The library only updates awake bodies; sleeping ones must wake with the new gravity.
    for (auto& b : impl_->bodies)
        if (b.alive) impl_->applyGravity(*impl_->rigid(b), b);
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::step(float dt) {
    require(isFinite(dt) && dt > 0, "step", "dt must be finite and > 0 seconds");
    Impl& w = *impl_;
    w.triggerEvents.clear();
    w.collisionEvents.clear();
    // maxSubSteps = 0: exactly one internal step of dt, no accumulator and no interpolation.
    w.world.stepSimulation(dt, 0, dt);
    // The three collectors read the state the step has just left: trigger overlaps from the
    // broadphase pairs, contacts from the dispatcher's manifolds, moved bodies from the activation
    // states.
    w.collectTriggers();
    w.collectContacts();
    w.collectMoved();
}

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }
std::span<const CollisionEvent> PhysicsWorld::collisionEvents() const {
    return impl_->collisionEvents;
}
std::span<const MovedBody> PhysicsWorld::movedBodies() const { return impl_->moved; }

// --- colliders ---------------------------------------------------------------------------

ColliderId PhysicsWorld::addCollider(const ColliderDesc& d) {
    const char* call = "addCollider";
    requireLayer(d.layer, call);
    requireVec(d.centre, call, "centre");
    requireVec(d.position, call, "position");
    Quat rotation = requireRotation(d.rotation, call);
    require(isFinite(d.friction) && d.friction >= 0, call, "friction must be finite and >= 0");
    require(isFinite(d.restitution) && d.restitution >= 0 && d.restitution <= 1, call,
            "restitution must be in 0..1");
    require(!(d.isTrigger && d.shape.type == ColliderShape::Type::TriangleMesh), call,
            "a triangle mesh cannot be a trigger");
    Impl& w = *impl_;

    // Build everything that can fail before taking a slot.
    ColliderSlot fresh;
    auto shape = w.makeShape(d.shape, fresh);

    uint32_t index;
    if (!w.freeColliders.empty()) {
        // The slot freed last is reused first. removeCollider raised its generation, so ids given
        // out for the earlier occupant no longer match.
        index = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        index = uint32_t(w.colliders.size());
        w.colliders.emplace_back();
    }
    // Taken only after emplace_back, which may reallocate the vector and leave earlier slot
    // references dangling.
    ColliderSlot& c = w.colliders[index];
    c.alive = true;
    c.type = d.shape.type;
    c.mesh = std::move(fresh.mesh);
    c.shape = std::move(shape);
    c.centre = d.centre;
    c.userData = d.userData;
    c.layer = d.layer;
    c.trigger = d.isTrigger;
    c.enabled = d.enabled;
    c.inWorld = false;
    c.friction = d.friction;
    c.restitution = d.restitution;
    c.body = kNone;
    c.ignoreCount = 0;
    // The slot must be filled by now: makeStaticObject reads its shape, trigger flag, layer,
    // friction and restitution, and colliderTransform reads its centre.
    c.object = w.makeStaticObject(index, Impl::colliderTransform(c, d.position, rotation));
    w.addToWorld(c);
    ++w.liveColliders;
    return {index, c.generation};
}

bool PhysicsWorld::removeCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    // The object leaves the world while it still exists. Its overlaps and contacts are then absent
    // from the next step's lists, and the comparison with the previous lists yields the exit
    // events.
    w.removeFromWorld(*c);
    if (c->body != kNone) w.freeBody(c->body);
    // A zero ignoreCount spares a scan of the whole ignore set. The entries have to go because
    // they are keyed by slot index without a generation, so the next collider in this slot would
    // inherit them.
    if (c->ignoreCount) w.eraseIgnores(id.index);
    // Released from user to used: the object points at the shape, and a mesh shape points at the
    // mesh buffers.
    c->object.reset();
    c->shape.reset();
    c->mesh.reset();
    c->alive = false;
    c->body = kNone;
    // The raised generation makes find() reject ids of the removed collider even once the slot is
    // reused, for example an id of generation 1 against a slot now at 2.
    ++c->generation;
    w.freeColliders.push_back(id.index);
    --w.liveColliders;
    return true;
}

bool PhysicsWorld::contains(ColliderId id) const { return impl_->find(id) != nullptr; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

bool PhysicsWorld::setTransform(ColliderId id, Vec3 position, Quat rotation) {
    return impl_->place(id, position, rotation, false, "setTransform");
}
bool PhysicsWorld::teleport(ColliderId id, Vec3 position, Quat rotation) {
    return impl_->place(id, position, rotation, true, "teleport");
}
std::optional<PhysicsPose> PhysicsWorld::pose(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return Impl::ownerPose(*c);
}

bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    if (c->enabled == enabled) return true;
    // Stored before addToWorld is reached, which returns early for a collider that is not enabled.
    c->enabled = enabled;
    if (!enabled) {
        w.removeFromWorld(*c);
        return true;
    }
    if (c->body != kNone) {
        // Whatever the caller did while disabled must not turn into a velocity or a stale
        // sleep state.
        btRigidBody* rb = btRigidBody::upcast(c->object.get());
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->activate(true);
    }
    w.addToWorld(*c);
    return true;
}
std::optional<bool> PhysicsWorld::isEnabled(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return c->enabled;
}

bool PhysicsWorld::setTrigger(ColliderId id, bool isTrigger) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    require(!(isTrigger && c->type == ColliderShape::Type::TriangleMesh), "setTrigger",
            "a triangle mesh cannot be a trigger");
    if (c->trigger == isTrigger) return true;
    bool wasIn = c->inWorld;
    // The object leaves the world before the flag changes, because a static one is about to be
    // replaced and the filter group is worked out from the flag only when an object is added.
    w.removeFromWorld(*c);
    c->trigger = isTrigger;
    if (c->body == kNone) {
        // Static triggers are ghost objects, static solids plain objects.
        btTransform t = c->object->getWorldTransform();
        c->object = w.makeStaticObject(id.index, t);
    } else {
        btCollisionObject* o = c->object.get();
        int flags = o->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
    }
    if (wasIn) w.addToWorld(*c);
    return true;
}
std::optional<bool> PhysicsWorld::isTrigger(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return c->trigger;
}

bool PhysicsWorld::setLayer(ColliderId id, uint32_t layer) {
    requireLayer(layer, "setLayer");
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    if (c->layer == layer) return true;
    c->layer = layer;
    // The pair filter reads the layer from the object, not from the slot, so both must change
    // before the relink.
    c->object->setUserIndex2(int(layer));
    w.relink(*c);
    return true;
}
std::optional<uint32_t> PhysicsWorld::layer(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return c->layer;
}

bool PhysicsWorld::setUserData(ColliderId id, uint64_t userData) {
    ColliderSlot* c = impl_->find(id);
    if (!c) return false;
    c->userData = userData;
    return true;
}
std::optional<uint64_t> PhysicsWorld::userData(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return c->userData;
}
std::optional<BodyId> PhysicsWorld::bodyOf(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return impl_->bodyIdOf(*c);
}

// --- filtering ---------------------------------------------------------------------------

void PhysicsWorld::setLayerCollision(uint32_t a, uint32_t b, bool collide) {
    requireLayer(a, "setLayerCollision");
    requireLayer(b, "setLayerCollision");
    Impl& w = *impl_;
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        w.layerMatrix[a] |= 1u << b;
        w.layerMatrix[b] |= 1u << a;
    } else {
        // Both rows are written so that the matrix stays symmetric. Separating layers 1 and 3 in a
        // full matrix leaves row 1 at 0xFFFFFFF7 and row 3 at 0xFFFFFFFD; with a equal to b, the
        // same bit is simply cleared twice.
        w.layerMatrix[a] &= ~(1u << b);
        w.layerMatrix[b] &= ~(1u << a);
    }
    for (auto& c : w.colliders)
        if (c.alive && (c.layer == a || c.layer == b)) w.relink(c);
}

bool PhysicsWorld::layersCollide(uint32_t a, uint32_t b) const {
    requireLayer(a, "layersCollide");
    requireLayer(b, "layersCollide");
    return (impl_->layerMatrix[a] >> b) & 1u;
}

bool PhysicsWorld::ignorePair(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    ColliderSlot* ca = w.find(a);
    ColliderSlot* cb = w.find(b);
    if (!ca || !cb) return false;
    require(a != b, "ignorePair", "a collider cannot be paired with itself");
    uint64_t key = pairKey(a.index, b.index);
    if (ignore) {
        // The insert reports false for a pair that is already ignored; returning here keeps the
        // counts at one per pair on each side.
        if (!w.ignored.insert(key).second) return true;
        ++ca->ignoreCount;
        ++cb->ignoreCount;
    } else {
        if (!w.ignored.erase(key)) return true;
        --ca->ignoreCount;
        --cb->ignoreCount;
    }
    // Relinking one side is enough, since the broadphase holds the pair only while both objects
    // are in the world.
    w.relink(*ca);
    return true;
}

bool PhysicsWorld::isPairIgnored(ColliderId a, ColliderId b) const {
    // Stale ids are ruled out first, as the key holds slot indices only and could match an ignore
    // that belongs to the slot's present occupant.
    if (!impl_->find(a) || !impl_->find(b)) return false;
    return impl_->ignored.count(pairKey(a.index, b.index)) != 0;
}

}  // namespace scope
