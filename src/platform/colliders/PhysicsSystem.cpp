/*
 * Keeps a table of slots that ties live colliders and rigidbodies to their counterparts in a
 * physics world. Each fixed step compares a collider's current fields and Transform with the
 * snapshot in its slot, pushes the differences into the world, steps it, writes the poses of
 * dynamic bodies back to their objects and then calls the trigger and collision hooks. The world
 * knows a collider by a key made of slot and generation, so results for one that has left resolve
 * to nothing. Joining, leaving, reparenting and rebuilding a shape all lead to evaluate(), which
 * decides whether a collider is static, carries the body or follows one.
 */
#include "platform/colliders/PhysicsSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "platform/SystemRegistry.h"
#include "platform/colliders/Collision.h"
#include "platform/colliders/Rigidbody.h"

namespace scope {

namespace {

// The registration is the initialiser of a namespace-scope constant, so it runs without any call
// from other code.
const bool registered = SystemRegistry::add<PhysicsSystem>("physics", 10);

std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
std::string fmt(Vec3 v) { return "[" + fmt(v.x) + ", " + fmt(v.y) + ", " + fmt(v.z) + "]"; }

std::string label(const Component& c) { return c.type().name + " on " + objectPath(&c.gameObject()); }

bool finite(float v) { return std::isfinite(v); }

// Field values compared bit for bit, so a NaN left in a field is not "changed" every step.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Empty when the scaled shape is one the world can hold.
std::string shapeProblem(const Collider::Shape& s) {
    using K = Collider::Shape::Kind;
    switch (s.kind) {
        case K::Box:
            // NaN already fails the > 0 tests; the finite tests are there for infinity, which
            // would pass them.
            if (!(finite(s.size.x) && finite(s.size.y) && finite(s.size.z) && s.size.x > 0 && s.size.y > 0 &&
                  s.size.z > 0))
                return "size times scale must be finite and > 0 on every axis (got " + fmt(s.size) + ")";
            return {};
        case K::Sphere:
            if (!(finite(s.radius) && s.radius > 0))
                return "radius times scale must be finite and > 0 (got " + fmt(s.radius) + ")";
            return {};
        case K::Capsule:
            if (!(finite(s.radius) && s.radius > 0))
                return "radius times scale must be finite and > 0 (got " + fmt(s.radius) + ")";
            // Zero height is accepted here, while a zero radius is refused.
            if (!(finite(s.height) && s.height >= 0))
                return "height times scale must be finite and >= 0 (got " + fmt(s.height) + ")";
            return {};
    }
    return "unknown shape";
}

// Expects a shape that shapeProblem() accepted. The box takes half sizes: a size of 2 x 4 x 6
// becomes 1 x 2 x 3.
ColliderShape worldShape(const Collider::Shape& s) {
    using K = Collider::Shape::Kind;
    switch (s.kind) {
        case K::Box: return ColliderShape::box(s.size * 0.5f);
        case K::Sphere: return ColliderShape::sphere(s.radius);
        case K::Capsule: return ColliderShape::capsule(s.radius, s.height);
    }
    return ColliderShape::box(s.size * 0.5f);
}

}  // namespace

PhysicsSystem::PhysicsSystem(Runtime& rt) : rt_(&rt) {}

PhysicsSystem::~PhysicsSystem() {
    // Components still registered (their runtime outlives this system) must not call back.
    alive_.reset();
    for (Entry& e : entries_)
        if (e.used)
            if (Collider* c = e.collider.get()) {
                c->system_ = nullptr;
                c->entry_ = kNone;
            }
}

PhysicsSystem& PhysicsSystem::install(Runtime& rt) {
    return installSystem<PhysicsSystem>(rt, [](PhysicsSystem& sys) { sys.adopt(); });
}

void PhysicsSystem::adopt() {
    // Bodies first, so each collider picks its mode once.
    std::vector<Ref<Component>> bodies, colliders;
    rt_->forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (dynamic_cast<Rigidbody*>(c.get())) bodies.emplace_back(c.get());
            else if (dynamic_cast<Collider*>(c.get())) colliders.emplace_back(c.get());
        }
    });
    // Registration waits until the object walk has ended. A handle that has gone empty in between
    // gives null in the cast and is skipped.
    for (auto& r : bodies)
        if (auto* rb = dynamic_cast<Rigidbody*>(r.get())) addRigidbody(*rb);
    for (auto& r : colliders)
        if (auto* c = dynamic_cast<Collider*>(r.get())) addCollider(*c);
}

// Logs each distinct text once in the life of the system. The texts carry the offending value, so
// a mass of -1 followed by -2 logs twice, and going back to -1 logs nothing.
void PhysicsSystem::report(const std::string& what) {
    if (reported_.insert(what).second) rt_->log().Log(what);
}

// ---- the collider table -----------------------------------------------------------------------

uint32_t PhysicsSystem::indexOf(uint64_t userData) const {
    // The low 32 bits are the slot, the high 32 bits its generation. Key 0x0000000200000005 means
    // slot 5, generation 2; once that collider is removed the slot is at generation 3 and the key
    // gives kNone, even if a new collider sits there.
    uint32_t i = uint32_t(userData);
    if (i >= entries_.size()) return kNone;
    const Entry& e = entries_[i];
    return e.used && e.generation == uint32_t(userData >> 32) ? i : kNone;
}

Collider* PhysicsSystem::colliderAt(uint64_t userData) const {
    uint32_t i = indexOf(userData);
    return i == kNone ? nullptr : entries_[i].collider.get();
}

// Looks at the number again only when the raw layer has changed; otherwise it answers with
// e.layer, so the caller has to store the result there. Layer 40 is reported and becomes 0, and
// later steps return that 0 without building the message again.
uint32_t PhysicsSystem::layerFor(const Collider& c, Entry& e) {
    int raw = c.gameObject().layer;
    if (raw == e.rawLayer) return e.layer;
    e.rawLayer = raw;
    if (raw >= 0 && raw < int(PhysicsWorld::kLayerCount)) return uint32_t(raw);
    report(label(c) + ": layer " + std::to_string(raw) + " is outside 0..31; the collider uses layer 0");
    return 0;
}

// Takes the snapshot that fixedStep() compares against. It changes only the slot; the world learns
// of it through createInWorld() or the setters.
void PhysicsSystem::capture(Entry& e, const Collider& c) {
    const Transform& t = c.transform();
    e.position = t.position();
    e.rotation = t.rotation();
    e.scale = t.lossyScale();
    e.shape = c.shape();
    e.center = c.center;
    e.trigger = c.isTrigger;
    e.layer = layerFor(c, e);
    e.parent = c.gameObject().parent();
}

// Expects the slot to be freshly captured and its id unset. On a refused shape or pose the id
// stays unset, which the rest of the code reads as "not in the world".
void PhysicsSystem::createInWorld(uint32_t i) {
    Entry& e = entries_[i];
    Collider* c = e.collider.get();
    if (!c) return;
    Collider::Shape s = Collider::scaled(e.shape, e.scale);
    if (std::string p = shapeProblem(s); !p.empty()) {
        report(label(*c) + ": " + p + "; it stays out of the physics world until that changes");
        return;
    }
    ColliderDesc d;
    d.shape = worldShape(s);
    // The centre is an offset in the object's own space, so it takes the object's scale just as
    // the size does.
    d.centre = scale(e.center, e.scale);
    d.position = e.position;
    d.rotation = e.rotation;
    d.userData = keyOf(i);
    d.layer = e.layer;
    d.isTrigger = e.trigger;
    try {
        e.id = world_.addCollider(d);
    } catch (const std::invalid_argument& ex) {
        report(label(*c) + ": " + ex.what() + " (position " + fmt(e.position) + ")");
        return;
    }
    e.teleportNext = true;
    // Has to follow addCollider: ignored pairs are set by collider id, and this shape has only
    // just received one.
    applyWishes(i);
}

void PhysicsSystem::addCollider(Collider& c) {
    if (c.system_) return;
    uint32_t i;
    // A reused slot keeps the generation that removeCollider() raised, so keys of its former owner
    // do not match the new one.
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = uint32_t(entries_.size());
        entries_.emplace_back();
        skipStep_.push_back(1);
    }
    skipStep_[i] = 0;
    Entry& e = entries_[i];
    e.used = true;
    e.collider = &c;
    // Differs from ordinary layer numbers, so the first layerFor() call examines the layer instead
    // of returning the empty slot's value.
    e.rawLayer = INT_MIN;
    c.system_ = this;
    c.systemAlive_ = alive_;
    c.entry_ = i;
    ++registered_;
    capture(e, c);
    createInWorld(i);
    // Joining may make this collider the first one of its object's body.
    if (rigidbodies_ > 0) refreshObject(c.gameObject());
}

// Reads the mode and body out of the slot before clearing it, since both are needed for the
// handover at the end. Overlaps that were still open are forgotten without an exit hook.
void PhysicsSystem::removeCollider(Collider& c, bool dying) {
    if (c.system_ != this || c.entry_ >= entries_.size()) return;
    const uint32_t i = c.entry_;
    Entry& e = entries_[i];
    const bool wasBody = e.mode == Mode::Body;
    Rigidbody* rb = e.rigidbody;
    // The body may already name another slot as its simulated collider; that link must stay.
    if (wasBody && rb && rb->entry_ == i) rb->entry_ = kNone;
    if (e.id.isSet()) world_.removeCollider(e.id);
    // Must come before the generation is raised, because the stored pairs hold the key of the
    // current generation.
    dropPairs(keyOf(i));
    const uint32_t nextGeneration = e.generation + 1;
    e = Entry{};
    e.generation = nextGeneration;
    skipStep_[i] = 1;
    free_.push_back(i);
    c.system_ = nullptr;
    c.entry_ = kNone;
    c.systemAlive_.reset();
    --registered_;
    // Another collider of the object may take over the body. Not while the runtime tears the
    // object down: its other components may already be gone.
    if (!dying && wasBody && rb && rb->system_ == this) refreshObject(c.gameObject());
}

// Swaps the world shape for one made from the current snapshot, so capture() has to run first. The
// key stays the same and only the world id changes, which lets deliverEvents() tell a rebuild from
// a real departure.
void PhysicsSystem::rebuild(uint32_t i) {
    Entry& e = entries_[i];
    const bool wasDynamic = e.mode == Mode::Body && e.dynamic && e.body.isSet();
    Vec3 v, w;
    // Removing the shape ends its body too, so the velocities are read first. Without this a
    // falling object would stop in mid-air whenever its scale changed.
    if (wasDynamic) {
        v = world_.linearVelocity(e.body).value_or(Vec3{});
        w = world_.angularVelocityDegrees(e.body).value_or(Vec3{});
    }
    if (e.mode == Mode::Body && e.rigidbody && e.rigidbody->entry_ == i) e.rigidbody->entry_ = kNone;
    if (e.id.isSet()) world_.removeCollider(e.id);
    e.id = {};
    e.body = {};
    e.mode = Mode::Static;
    e.rigidbody = nullptr;
    e.dynamic = false;
    // The shape must be in the world before the refresh, because primaryOf() passes over colliders
    // without an id.
    createInWorld(i);
    if (Collider* c = e.collider.get()) refreshObject(c->gameObject());
    Entry& after = entries_[i];
    // The velocities go back only if this slot carries a dynamic body again. If the new shape was
    // refused it does not, and there is nothing to set them on.
    if (wasDynamic && after.mode == Mode::Body && after.dynamic && after.body.isSet()) {
        world_.setLinearVelocity(after.body, v);
        world_.setAngularVelocityDegrees(after.body, w);
    }
}

// ---- bodies -----------------------------------------------------------------------------------

Rigidbody* PhysicsSystem::nearestBody(const Collider& c) const {
    // Walks from the collider's own object towards the root, so a body on the object itself wins
    // over one on a parent. Bodies not registered with this system are passed over.
    if (rigidbodies_ == 0) return nullptr;
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->system_ == this) return rb;
    return nullptr;
}

uint32_t PhysicsSystem::primaryOf(const Rigidbody& rb) const {
    // The first collider in component order that really is in the world. If an object has a box
    // refused for zero size and then a sphere, the sphere carries the body.
    for (auto& comp : rb.gameObject().components())
        if (auto* c = dynamic_cast<Collider*>(comp.get());
            c && c->system_ == this && c->entry_ < entries_.size() && entries_[c->entry_].id.isSet())
            return c->entry_;
    return kNone;
}

// Picks the mode from the hierarchy as it is now. For a car with a Rigidbody and two boxes on the
// root and a sphere on a child, the first box becomes Body, the second box and the sphere become
// Followers. With no body above it, or without a world shape, a collider is Static.
void PhysicsSystem::evaluate(uint32_t i) {
    Entry& e = entries_[i];
    Collider* c = e.collider.get();
    if (!c) return;
    Rigidbody* rb = nearestBody(*c);
    Mode want = Mode::Static;
    if (rb && e.id.isSet())
        want = (&rb->gameObject() == &c->gameObject() && primaryOf(*rb) == i) ? Mode::Body : Mode::Follower;
    setMode(i, want, rb);
}

float PhysicsSystem::validMass(const Rigidbody& rb) {
    if (finite(rb.mass) && rb.mass > 0) return rb.mass;
    report(label(rb) + ": mass must be a finite number of kg > 0 (got " + fmt(rb.mass) + "); using 1 kg");
    return 1.0f;
}

namespace {
float validDrag(PhysicsSystem& s, const Rigidbody& rb, float v, const char* field) {
    if (finite(v) && v >= 0) return v;
    s.report(label(rb) + ": " + field + " must be a finite number >= 0 (got " + fmt(v) + "); using 0");
    return 0.0f;
}
}  // namespace

// The one place where bodies are created. An unchanged mode and body returns early, so repeated
// evaluate() calls do not reset a moving body.
void PhysicsSystem::setMode(uint32_t i, Mode want, Rigidbody* rb) {
    Entry& e = entries_[i];
    if (e.mode == want && e.rigidbody == rb) return;
    if (e.mode == Mode::Body && e.rigidbody && e.rigidbody->entry_ == i) e.rigidbody->entry_ = kNone;
    if (e.body.isSet()) {
        world_.removeBody(e.body);
        e.body = {};
    }
    e.mode = want;
    e.rigidbody = rb;
    e.dynamic = false;
    skipStep_[i] = 0;  // a body's colliders move with it
    // Static shapes need no body. A collider refused by the world ends here too, still remembering
    // its Rigidbody.
    if (want == Mode::Static || !e.id.isSet()) return;
    Collider* c = e.collider.get();
    // The body starts where the object is now, with no velocity implied by an old pose.
    const Transform& t = c->transform();
    e.position = t.position();
    e.rotation = t.rotation();
    try {
        world_.teleport(e.id, e.position, e.rotation);
    } catch (const std::invalid_argument& ex) {
        report(label(*c) + ": " + ex.what());
    }
    e.teleportNext = true;
    RigidBodyDesc d;
    if (want == Mode::Body) {
        d.type = rb->isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
        d.mass = validMass(*rb);
        d.linearDrag = validDrag(*this, *rb, rb->drag, "drag");
        d.angularDrag = validDrag(*this, *rb, rb->angularDrag, "angularDrag");
        d.useGravity = rb->useGravity;
        rb->entry_ = i;
        // The applied values are the raw fields, not the corrected ones. A mass of 0 is simulated
        // as 1 kg but remembered as 0, so syncBody() sees no change and does not validate it again
        // each step.
        rb->appliedMass_ = rb->mass;
        rb->appliedDrag_ = rb->drag;
        rb->appliedAngularDrag_ = rb->angularDrag;
        rb->appliedKinematic_ = rb->isKinematic;
        rb->appliedUseGravity_ = rb->useGravity;
        e.dynamic = !rb->isKinematic;
    } else {
        // A Follower is driven by its Transform, not by forces. When the dynamic body moves the
        // object, the follower's world shape catches up in the next fixedStep(), which sees the
        // changed pose.
        d.type = BodyType::Kinematic;
        d.useGravity = false;
    }
    e.body = world_.addBody(e.id, d);
}

// Evaluates all registered colliders on this one object, because a change to one can move the body
// role to another.
void PhysicsSystem::refreshObject(GameObject& o) {
    std::vector<uint32_t> mine;
    for (auto& comp : o.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->system_ == this) mine.push_back(c->entry_);
    for (uint32_t i : mine) evaluate(i);
}

// A body also claims colliders on objects below its own, so a change of bodies has to reach the
// whole subtree.
void PhysicsSystem::refreshSubtree(GameObject& o) {
    std::vector<Collider*> cs;
    o.GetComponentsInChildren(cs);
    for (Collider* c : cs)
        if (c->system_ == this) evaluate(c->entry_);
}

void PhysicsSystem::addRigidbody(Rigidbody& rb) {
    if (rb.system_) return;
    // Set before the refresh: nearestBody() accepts only bodies that point to this system. entry_
    // is filled in by setMode() once a collider takes the Body role, and stays kNone without one.
    rb.system_ = this;
    rb.systemAlive_ = alive_;
    rb.entry_ = kNone;
    ++rigidbodies_;
    refreshSubtree(rb.gameObject());
}

void PhysicsSystem::removeRigidbody(Rigidbody& rb, bool dying) {
    if (rb.system_ != this) return;
    // Cleared first, so that the evaluate() calls below no longer find this body and settle on the
    // next one up the hierarchy, or on Static.
    rb.system_ = nullptr;
    rb.systemAlive_.reset();
    rb.entry_ = kNone;
    --rigidbodies_;
    std::vector<uint32_t> affected;
    // Searches by the stored pointer and not through the hierarchy, so no slot is left holding a
    // pointer to a body that is going away.
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].used && entries_[i].rigidbody == &rb) affected.push_back(i);
    for (uint32_t i : affected) {
        if (!dying) {
            evaluate(i);
            continue;
        }
        // While the object is being torn down its components cannot be walked, so the slot is
        // reset directly instead of through evaluate().
        Entry& e = entries_[i];
        if (e.body.isSet()) world_.removeBody(e.body);
        e.body = {};
        e.mode = Mode::Static;
        e.rigidbody = nullptr;
        e.dynamic = false;
    }
}

void PhysicsSystem::applyKinematic(Rigidbody& rb) {
    // Recorded even when no collider carries the body; setMode() reads isKinematic itself when one
    // does.
    rb.appliedKinematic_ = rb.isKinematic;
    if (rb.system_ != this || rb.entry_ >= entries_.size()) return;
    Entry& e = entries_[rb.entry_];
    Collider* c = e.collider.get();
    if (!e.body.isSet() || !c) return;
    // The switch starts from where the object is now: slot and world both take the Transform's
    // pose, so neither side holds an older one.
    const Transform& t = c->transform();
    e.position = t.position();
    e.rotation = t.rotation();
    world_.setBodyType(e.body, rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic);
    try {
        world_.teleport(e.id, e.position, e.rotation);
    } catch (const std::invalid_argument& ex) {
        report(label(*c) + ": " + ex.what());
    }
    e.dynamic = !rb.isKinematic;
}

// Pushes only the fields that differ from the last applied values. Called for slots in Body mode,
// where e.rigidbody is set.
void PhysicsSystem::syncBody(uint32_t i) {
    Entry& e = entries_[i];
    Rigidbody& rb = *e.rigidbody;
    if (!e.body.isSet()) return;
    if (rb.isKinematic != rb.appliedKinematic_) applyKinematic(rb);
    if (!same(rb.mass, rb.appliedMass_)) {
        rb.appliedMass_ = rb.mass;
        world_.setMass(e.body, validMass(rb));
    }
    if (!same(rb.drag, rb.appliedDrag_) || !same(rb.angularDrag, rb.appliedAngularDrag_)) {
        rb.appliedDrag_ = rb.drag;
        rb.appliedAngularDrag_ = rb.angularDrag;
        world_.setDrag(e.body, validDrag(*this, rb, rb.drag, "drag"),
                       validDrag(*this, rb, rb.angularDrag, "angularDrag"));
    }
    if (rb.useGravity != rb.appliedUseGravity_) {
        rb.appliedUseGravity_ = rb.useGravity;
        world_.setUseGravity(e.body, rb.useGravity);
    }
}

BodyId PhysicsSystem::bodyOf(const Rigidbody& rb) const {
    if (rb.system_ != this || rb.entry_ >= entries_.size()) return {};
    return entries_[rb.entry_].body;
}

ColliderId PhysicsSystem::colliderIdOf(const Collider& c) const {
    if (c.system_ != this || c.entry_ >= entries_.size()) return {};
    return entries_[c.entry_].id;
}

Collider* PhysicsSystem::simulatedCollider(const Rigidbody& rb) const {
    if (rb.system_ != this || rb.entry_ >= entries_.size()) return nullptr;
    return entries_[rb.entry_].collider.get();
}

// Uses the scaled centre of the one collider that carries the body, placed by its world pose. With
// the pose at (0, 1, 0) unrotated, a centre of (0, 0.5, 0) and scale 2, the result is (0, 2, 0).
// Without such a collider or pose it is the object's position.
Vec3 PhysicsSystem::centreOfMass(const Rigidbody& rb) const {
    if (rb.system_ != this || rb.entry_ >= entries_.size()) return rb.transform().position();
    const Entry& e = entries_[rb.entry_];
    auto p = world_.pose(e.id);
    if (!p) return rb.transform().position();
    return p->position + p->rotation * scale(e.center, e.scale);
}

// ---- filtering -----------------------------------------------------------------------------------

void PhysicsSystem::ignore(Collider& a, Collider& b, bool on) {
    if (&a == &b) return;
    // Removes an earlier wish for the pair in either order before adding, so a pair is held at
    // most once and switching off leaves nothing behind.
    std::erase_if(ignoreWishes_, [&](const auto& w) {
        if (!w.first || !w.second) return true;  // a side was destroyed
        return (w.first == &a && w.second == &b) || (w.first == &b && w.second == &a);
    });
    if (on) ignoreWishes_.emplace_back(&a, &b);
    ColliderId ia = colliderIdOf(a), ib = colliderIdOf(b);
    // Both sides need a world id. If one is missing, the stored wish is applied by applyWishes()
    // when that side joins.
    if (ia.isSet() && ib.isSet()) world_.ignorePair(ia, ib, on);
}

bool PhysicsSystem::ignored(const Collider& a, const Collider& b) const {
    for (const auto& w : ignoreWishes_)
        if ((w.first == &a && w.second == &b) || (w.first == &b && w.second == &a)) return true;
    return false;
}

// Runs each time a shape enters the world, rebuilds included: the new shape has a new id, which
// the world has not been told to ignore.
void PhysicsSystem::applyWishes(uint32_t i) {
    if (ignoreWishes_.empty()) return;
    Collider* c = entries_[i].collider.get();
    ColliderId id = entries_[i].id;
    for (const auto& w : ignoreWishes_) {
        Collider* other = w.first == c ? w.second.get() : w.second == c ? w.first.get() : nullptr;
        if (!other) continue;
        if (ColliderId o = colliderIdOf(*other); o.isSet()) world_.ignorePair(id, o, true);
    }
}

void PhysicsSystem::dropPairs(uint64_t key) {
    for (auto* set : {&triggerPairs_, &contactPairs_})
        std::erase_if(*set, [key](const PairKey& p) { return p.first == key || p.second == key; });
}

// ---- queries ------------------------------------------------------------------------------------

bool PhysicsSystem::toHit(const PhysicsHit& h, RaycastHit& out) const {
    // A hit whose collider has left the table counts as no hit, and out is then untouched.
    uint32_t i = indexOf(h.userData);
    if (i == kNone) return false;
    Collider* c = entries_[i].collider.get();
    if (!c) return false;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.collider = c;
    // The body the collider belongs to, which may sit on a parent object; null for a collider
    // without one.
    out.rigidbody = entries_[i].rigidbody;
    out.gameObject = &c->gameObject();
    out.transform = &c->transform();
    return true;
}

// ---- the step -----------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(Runtime&, float dt) {
    ++steps_;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        // Set for free slots and for settled stationary colliders, which are passed over without
        // touching their objects.
        if (skipStep_[i]) continue;
        Entry& e = entries_[i];
        if (!e.used) continue;
        Collider* c = e.collider.get();
        if (!c) continue;  // cannot happen: colliders leave the table before they die
        GameObject& go = c->gameObject();
        const Transform& t = go.transform();
        // Every collider is looked at every step: its placement in one walk up the parents.
        Vec3 p, s;
        Quat r;
        t.worldPlacement(p, r, s);
        const Collider::Shape sh = c->shape();
        // Scale counts as a change of shape because createInWorld() works it into the size and the
        // centre offset.
        const bool shapeChanged = s != e.scale || !(sh == e.shape) || c->center != e.center;
        const bool poseChanged = p != e.position || r != e.rotation;
        if (!e.id.isSet() || shapeChanged) {
            // A refused shape is tried again only once something about it changed.
            if (e.id.isSet() || shapeChanged || poseChanged) {
                capture(e, *c);
                rebuild(i);
            }
            // The rebuild used a fresh snapshot, so nothing is left to compare for this collider
            // in this step.
            continue;
        }
        // A new parent can bring a different nearest body. This comes before syncBody(), so the
        // fields go to the body the collider has now.
        if (go.parent() != e.parent) {
            e.parent = go.parent();
            evaluate(i);
        }
        if (c->isTrigger != e.trigger) {
            e.trigger = c->isTrigger;
            world_.setTrigger(e.id, e.trigger);
        }
        if (uint32_t layer = layerFor(*c, e); layer != e.layer) {
            e.layer = layer;
            world_.setLayer(e.id, layer);
        }
        if (e.mode == Mode::Body && e.rigidbody) syncBody(i);
        // True only at the first look after joining or changing mode. An object created at the
        // origin and placed 50 m away before the step is put there directly, instead of being
        // treated as having travelled the distance.
        const bool first = e.teleportNext;
        e.teleportNext = false;
        if (poseChanged) {
            e.position = p;
            e.rotation = r;
            try {
                if (first) world_.teleport(e.id, p, r);
                else world_.setTransform(e.id, p, r);
            } catch (const std::invalid_argument& ex) {
                if (!e.poseReported) report(label(*c) + ": " + ex.what());
                e.poseReported = true;
            }
        }
        // A stationary static collider is looked at until one pass finds it in the world with its
        // shape unchanged, then skipped. setMode() clears the flag when a body takes it over.
        // Refused shapes never get here, so they keep being checked.
        skipStep_[i] = c->stationary && e.mode == Mode::Static;
    }

    world_.step(dt);

    for (const MovedBody& m : world_.movedBodies()) {
        uint32_t i = indexOf(m.userData);
        if (i == kNone) continue;
        Entry& e = entries_[i];
        Collider* c = e.collider.get();
        // Only dynamic bodies write to their objects. Kinematic bodies and followers get their
        // pose from the Transform, so writing back would turn the flow round.
        if (!c || e.mode != Mode::Body || !e.dynamic) continue;
        Transform& t = c->transform();
        t.setPosition(m.pose.position);
        t.setRotation(m.pose.rotation);
        // Read back, so a parent's float rounding does not look like a move by game code.
        e.position = t.position();
        e.rotation = t.rotation();
    }

    // Comes last, so handlers see objects at their positions after the step.
    deliverEvents();
}

void PhysicsSystem::deliverEvents() {
    if (world_.triggerEvents().empty() && world_.collisionEvents().empty()) return;
    // Copies: handlers may add or remove colliders.
    std::vector<TriggerEvent> triggers(world_.triggerEvents().begin(), world_.triggerEvents().end());
    std::vector<CollisionEvent> contacts(world_.collisionEvents().begin(), world_.collisionEvents().end());

    // Orders the two keys, so a pair is the same entry whichever side the world names first.
    auto pairOf = [](uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; };
    struct Pending {
        PairKey key;
        uint64_t a, b;
    };
    auto refOf = [this](uint64_t u) {
        uint32_t i = indexOf(u);
        return i == kNone ? Ref<Collider>() : entries_[i].collider;
    };
    // A rebuilt shape leaves the world and joins again under a new id: its exit (stale ids)
    // and its new enter cancel out, so the game sees one continuous overlap. An exit with
    // stale ids whose pair did not enter again this step is a real one, delivered last.
    std::set<PairKey> entered;
    std::vector<Pending> staleExits;
    // The slot is still owned by the same collider, but its shape has been replaced since the
    // event's id was given out.
    auto isStale = [this](uint64_t u, ColliderId id) {
        uint32_t i = indexOf(u);
        return i != kNone && entries_[i].id != id;
    };

    for (const TriggerEvent& ev : triggers) {
        // Checked for each event, because a handler called earlier in this loop may have removed
        // either side.
        if (indexOf(ev.triggerUserData) == kNone || indexOf(ev.otherUserData) == kNone) continue;
        PairKey key = pairOf(ev.triggerUserData, ev.otherUserData);
        if (ev.phase == TriggerEvent::Phase::Enter) {
            entered.insert(key);
            // The pair is already known when a shape was rebuilt inside a trigger: the enter with
            // the new id stops here, and the exit with the old id is set aside and then dropped
            // because the key is in entered. Neither hook is called, whichever event comes first.
            if (!triggerPairs_.insert(key).second) continue;
            Ref<Collider> a = refOf(ev.triggerUserData), b = refOf(ev.otherUserData);
            notify(a, b, Hook::TriggerEnter, nullptr);
            notify(b, a, Hook::TriggerEnter, nullptr);
        } else {
            if (isStale(ev.triggerUserData, ev.trigger) || isStale(ev.otherUserData, ev.other)) {
                staleExits.push_back({key, ev.triggerUserData, ev.otherUserData});
                continue;
            }
            // An exit is delivered only for a pair whose enter was recorded and not dropped since.
            if (!triggerPairs_.erase(key)) continue;
            Ref<Collider> a = refOf(ev.triggerUserData), b = refOf(ev.otherUserData);
            notify(a, b, Hook::TriggerExit, nullptr);
            notify(b, a, Hook::TriggerExit, nullptr);
        }
    }
    for (const Pending& x : staleExits) {
        if (entered.count(x.key) || !triggerPairs_.erase(x.key)) continue;
        Ref<Collider> a = refOf(x.a), b = refOf(x.b);
        notify(a, b, Hook::TriggerExit, nullptr);
        notify(b, a, Hook::TriggerExit, nullptr);
    }

    for (const CollisionEvent& ev : contacts) {
        if (indexOf(ev.userDataA) == kNone || indexOf(ev.userDataB) == kNone) continue;
        PairKey key = pairOf(ev.userDataA, ev.userDataB);
        if (ev.phase == CollisionEvent::Phase::Exit) {
            // Only enters are delivered; a stale exit from a rebuilt shape keeps the contact.
            if (!isStale(ev.userDataA, ev.a) && !isStale(ev.userDataB, ev.b)) contactPairs_.erase(key);
            continue;
        }
        // One enter per contact: further events for a pair still touching are ignored until its
        // exit removes the key.
        if (!contactPairs_.insert(key).second) continue;
        Ref<Collider> a = refOf(ev.userDataA), b = refOf(ev.userDataB);
        // The three null fields are filled in by notify() for each receiver. The normal is turned
        // round for the second side, so each side gets it from its own point of view.
        Collision toA{nullptr, nullptr, nullptr, ev.point, ev.normal, ev.impulse};
        Collision toB{nullptr, nullptr, nullptr, ev.point, -ev.normal, ev.impulse};
        notify(a, b, Hook::CollisionEnter, &toA);
        notify(b, a, Hook::CollisionEnter, &toB);
    }
}

void PhysicsSystem::notify(const Ref<Collider>& self, const Ref<Collider>& other, Hook hook,
                           const Collision* contact) {
    // Calls the hook on the components of self, passing other. The receivers are collected first,
    // because a handler may change the component list being walked.
    Collider* s = self.get();
    if (!s || !other) return;
    std::vector<Ref<Component>> targets;
    for (auto& comp : s->gameObject().components()) {
        const HookFlags& h = comp->type().hooks;
        bool wants = hook == Hook::TriggerEnter   ? h.triggerEnter
                     : hook == Hook::TriggerExit  ? h.triggerExit
                                                  : h.collisionEnter;
        if (wants) targets.emplace_back(comp.get());
    }
    // Handles: a handler may deactivate or destroy either side, or the next receiver.
    for (const Ref<Component>& r : targets) {
        Component* comp = r.get();
        Collider* o = other.get();
        // Tested again before each call, since an earlier receiver may have disabled this one or
        // destroyed the other collider.
        if (!comp || !o || !comp->isActiveAndEnabled()) continue;
        switch (hook) {
            case Hook::TriggerEnter: comp->OnTriggerEnter(*o); break;
            case Hook::TriggerExit: comp->OnTriggerExit(*o); break;
            case Hook::CollisionEnter: {
                // Each receiver gets its own copy, so changes made by one handler do not reach the
                // next.
                Collision col = *contact;
                col.collider = o;
                col.gameObject = &o->gameObject();
                // The table is asked first; if a handler has taken the other collider out of this
                // system, its slot is no longer valid and the collider is asked itself.
                col.rigidbody = o->system_ == this && o->entry_ < entries_.size() ? entries_[o->entry_].rigidbody
                                                                                  : o->attachedRigidbody();
                comp->OnCollisionEnter(col);
                break;
            }
        }
    }
}

}  // namespace scope
