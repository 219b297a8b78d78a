/*
 * Runs a Bullet dynamics world behind ids that carry a slot index and a generation. Each collider
 * slot owns its shape and Bullet object, and adding a body swaps the static object for a rigid
 * body in the same slot. Slot and layer numbers are stored in the object's user indices, so pair
 * filters, event collection and queries can get from a Bullet pointer back to a slot. A step
 * simulates first, then compares sorted trigger and contact lists with the previous step's to
 * report enters and exits. Bad arguments throw std::invalid_argument; stale ids give false or an
 * empty result.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_set>

namespace scope {
namespace {

// Collision filter groups. One bit per (motion, trigger) category so that the cheap bit test
// in the broadphase already rejects the pairs that can never matter: static-static,
// static-kinematic and kinematic-kinematic solids, and static trigger vs static anything.
// Casts use their own group that only solid categories accept, so triggers never show up in
// queries.
constexpr int kStaticSolid = 1 << 0;
constexpr int kKinematicSolid = 1 << 1;
constexpr int kDynamicSolid = 1 << 2;
constexpr int kStaticTrigger = 1 << 3;
constexpr int kKinematicTrigger = 1 << 4;
constexpr int kDynamicTrigger = 1 << 5;
constexpr int kQuery = 1 << 6;
constexpr int kSolids = kStaticSolid | kKinematicSolid | kDynamicSolid;
constexpr int kTriggers = kStaticTrigger | kKinematicTrigger | kDynamicTrigger;
constexpr int kBodyTriggers = kKinematicTrigger | kDynamicTrigger;

// A pair survives only if each side's mask holds the other's group, so an allowed combination must
// appear in both rows. Static solid (1) against kinematic trigger (16) passes: 16 is in the first
// mask and 1 in the second. Static solid against static trigger (8) fails, since neither row names
// the other. kQuery appears in the solid rows alone, which keeps casts off triggers.
int maskFor(int group) {
    switch (group) {
        case kStaticSolid: return kDynamicSolid | kBodyTriggers | kQuery;
        case kKinematicSolid: return kDynamicSolid | kTriggers | kQuery;
        case kDynamicSolid: return kSolids | kTriggers | kQuery;
        case kStaticTrigger: return kKinematicSolid | kDynamicSolid | kBodyTriggers;
        default: return kSolids | kTriggers;  // triggers on bodies
    }
}

// Marks "no body" in ColliderSlot::body and "no collider" in BodySlot::collider. Compare against
// it before using either field as an index.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A solid pair starts touching when a contact point is this close (metres), and keeps touching
// while its manifold holds any point (within the library's 0.02 m breaking threshold). The
// hysteresis keeps a resting box from flickering between enter and exit.
constexpr float kTouchDistance = 0.005f;
// Sleeping thresholds: below 0.1 m/s and 0.1 rad/s for 2 s a dynamic body goes to sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Box corners are rounded by the collision margin; keep it at most a fifth of the thinnest
// half extent so thin boxes (walls, planks) keep their shape. Metres.
constexpr float kDefaultBoxMargin = 0.04f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

bool isFinite(float f) { return std::isfinite(f); }
bool isFinite(Vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }

// Builds messages such as "PhysicsWorld::addCollider: centre is not finite". Being noreturn, it
// lets functions like makeShape end on a call to it without returning a value.
[[noreturn]] void fail(const char* call, const std::string& what) {
    throw std::invalid_argument(std::string("PhysicsWorld::") + call + ": " + what);
}
// Takes plain C strings so that a passing check builds no std::string. Messages that contain
// numbers are built inside an if that calls fail directly, for the same reason.
void require(bool ok, const char* call, const char* what) {
    if (!ok) fail(call, what);
}
void requireVec(Vec3 v, const char* call, const char* name) {
    if (!isFinite(v)) fail(call, std::string(name) + " is not finite");
}
// Accepts any finite quaternion longer than about 1e-6 (squared length 1e-12) and returns it at
// unit length, so (0,0,0,2) becomes (0,0,0,1). Callers must go on with the returned value, not
// with their argument, because the transforms built from it assume a unit quaternion.
Quat requireRotation(Quat q, const char* call) {
    if (!isFinite(q.x) || !isFinite(q.y) || !isFinite(q.z) || !isFinite(q.w))
        fail(call, "rotation is not finite");
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 < 1e-12f) fail(call, "rotation has zero length");
    return q.normalized();
}
// A layer is used both as an index into layerMatrix and as a shift count on 32-bit masks, so a
// value of 32 or more has to be stopped before it is stored.
void requireLayer(uint32_t layer, const char* call) {
    if (layer >= PhysicsWorld::kLayerCount)
        fail(call, "layer " + std::to_string(layer) + " is out of range 0..31");
}

// Per-second drag d to the library's damping factor c, applied as v *= (1 - c)^dt: choosing
// c = 1 - exp(-d) gives v *= exp(-d*dt) for any step length.
float dampingFor(float drag) { return 1.0f - std::exp(-drag); }

// Puts the smaller index in the upper half, so (5,2) and (2,5) give the same key: 2 in the high 32
// bits and 5 in the low. eraseIgnores unpacks the halves again. The key holds slot indices without
// generations, so it must be erased before a slot is reused.
uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// Backing store of a triangle mesh shape. The Bullet array keeps raw pointers into both vectors,
// so they must not grow or be freed while the shape exists. Holding the struct through a
// unique_ptr keeps those addresses fixed when the slot itself moves.
struct MeshData {
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

// One entry of the collider table. Bullet holds raw pointers to the object and the shape, not to
// the slot, so the vector of slots may reallocate freely. The order mesh, shape, object matters:
// members are destroyed in reverse, so the object goes before the shape it uses and the shape
// before its mesh data.
struct ColliderSlot {
    // Survives reuse of the slot and goes up on removal, which is what turns old ids stale.
    uint32_t generation = 1;
    bool alive = false;
    ColliderShape::Type type = ColliderShape::Type::Box;
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    Vec3 centre;
    uint64_t userData = 0;
    uint32_t layer = 0;
    bool trigger = false;
    bool enabled = true;
    // True exactly while Bullet has the object in its world. It can differ from enabled in the
    // middle of an operation, when an object is taken out, changed and put back.
    bool inWorld = false;
    float friction = 0.6f;
    float restitution = 0.0f;
    uint32_t body = kNone;
    // Number of entries in the ignored set that name this slot. It lets removeCollider skip the
    // scan of the whole set when the count is zero.
    uint32_t ignoreCount = 0;
};

// The settings as the caller gave them, kept apart from the rigid body. A kinematic body has zero
// mass inside Bullet, so the real mass has to survive here for a later switch back to dynamic.
struct BodySlot {
    uint32_t generation = 1;
    bool alive = false;
    uint32_t collider = kNone;
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool wasActive = false;  // reported as moved in the step it fell asleep, too
};

// One overlapping pair as seen after a step. User data is copied in, because the exit event may be
// sent after the collider is gone and its slot emptied or reused.
struct TriggerRecord {
    ColliderId trigger, other;
    uint64_t triggerUser = 0, otherUser = 0;
    bool operator<(const TriggerRecord& o) const {
        return std::tie(trigger, other) < std::tie(o.trigger, o.other);
    }
    bool sameKey(const TriggerRecord& o) const { return trigger == o.trigger && other == o.other; }
};

// One touching pair with a ordered before b by slot index. Only the two ids form the key; the rest
// is payload for the event. As with triggers, ids and user data are copies, so an exit can still
// be reported for a collider that was removed.
struct ContactRecord {
    ColliderId a, b;
    BodyId bodyA, bodyB;
    uint64_t userA = 0, userB = 0;
    Vec3 point, normal;
    float impulse = 0;
    bool operator<(const ContactRecord& o) const { return std::tie(a, b) < std::tie(o.a, o.b); }
    bool sameKey(const ContactRecord& o) const { return a == o.a && b == o.b; }
};

// Walks two sorted record lists and reports what appeared (enter) and what vanished (exit).
template <class R, class Emit>
void diffSorted(const std::vector<R>& prev, const std::vector<R>& cur, Emit emit) {
    // Both lists must be sorted and free of duplicates, or false events appear. With prev {A,B}
    // and cur {B,C}: A is smaller than B, so exit A; B matches and is passed over in silence; prev
    // is then used up, so enter C. Events come out in key order, enters and exits mixed.
    size_t i = 0, j = 0;
    while (i < prev.size() || j < cur.size()) {
        if (j == cur.size() || (i < prev.size() && prev[i] < cur[j])) {
            emit(prev[i++], false);
        } else if (i == prev.size() || cur[j] < prev[i]) {
            emit(cur[j++], true);
        } else {
            ++i;
            ++j;
        }
    }
}

// Sorting has to come first, since std::unique only drops neighbours. Records with equal keys
// collapse to one; std::sort is not stable, so which payload is kept is unspecified.
template <class R>
void sortUnique(std::vector<R>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](const R& x, const R& y) { return x.sameKey(y); }),
            v.end());
}

// Trigger overlap: any contact point at or below zero separation.
struct OverlapProbe : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

// Reads the layer from user index 2, where setCommon and setLayer put it. Example: mask 0b101
// accepts layers 0 and 2 and rejects layer 1.
bool layerAccepted(const btBroadphaseProxy* proxy, uint32_t layerMask) {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return (layerMask >> obj->getUserIndex2()) & 1u;
}

// Closest-hit rays. The world's own ray query runs the narrow phase (a convex cast, about 1 us
// for a capsule) on every collider whose bounds the ray crosses, in tree order: a shot at an NPC
// paid for most of its body parts and the ground behind them. Here the broadphase walk only
// gathers the colliders the query accepts, with the distance at which the ray enters their
// bounds; the library's single-object ray test then runs on them nearest-first and stops at the
// first one whose bounds begin beyond the closest hit so far. Each test is the same call with the
// same whole ray as before, so hits are the same ones.
struct RayCandidate {
    btScalar enter;  // metres along the ray to the collider's bounds, 0 when the origin is inside
    btCollisionObject* object;
};

// The library's convex ray test stops once the ray is within 1 cm of the surface (squared
// distance 1e-4 m^2), so a hit may sit up to that much in front of the collider's bounds.
// Candidates whose bounds begin less than this many metres past the best hit are still tested.
constexpr btScalar kRayBoundsSlack = 0.02f;

struct RayCandidates : btBroadphaseRayCallback {
    btVector3 from;
    uint32_t layerMask;
    std::vector<RayCandidate>& out;
    RayCandidates(const btVector3& f, const btVector3& to, uint32_t mask, std::vector<RayCandidate>& o)
        : from(f), layerMask(mask), out(o) {
        // The walk measures along the unit direction, in metres, as the world's ray query does.
        btVector3 dir = (to - f).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along would divide by zero, so a very large number
            // stands in for its inverse.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The dot product of the unit direction with the whole segment is the ray's length, so
        // distances in the walk are metres and not fractions.
        m_lambda_max = dir.dot(to - f);
    }
    // Called for each leaf whose (padded) tree bounds the ray crosses. The filter runs here, so
    // triggers and masked-out layers never reach the narrow phase.
    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & kSolids) || !(kQuery & proxy->m_collisionFilterMask))
            return true;
        if (!layerAccepted(proxy, layerMask)) return true;
        const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar enter = 0;
        // The tree bounds are padded, so the collider's own bounds are tested again here, which
        // also yields the entry distance used for sorting. From inside the bounds that distance
        // comes out negative and is clamped to 0, which puts such colliders first.
        if (btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, m_lambda_max))
            out.push_back({std::max(enter, btScalar(0)),
                           static_cast<btCollisionObject*>(proxy->m_clientObject)});
        return true;
    }
};

// Result of the library's ray test against one collider.
struct SingleRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // One SingleRay goes through several colliders, so a hit has to beat the nearest one found
        // by the tests before it. The fraction starts at 1, the far end of the ray.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Some shapes report the normal in the collider's own axes; those are rotated into world
        // space, so the stored normal is a world one in both cases.
        normal = normalInWorld ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() *
                                     r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

struct RawHit {
    const btCollisionObject* object;
    btVector3 point, normal;
    float fraction;
};

// Collects each reported hit instead of the closest. Its own group and mask are the query side of
// the filter: the base class check requires kQuery in the collider's mask and a solid group, and
// the layer test is added on top.
struct AllRays : btCollisionWorld::RayResultCallback {
    uint32_t layerMask;
    btVector3 from, to;
    std::vector<RawHit> hits;
    AllRays(const btVector3& f, const btVector3& t, uint32_t mask) : layerMask(mask), from(f), to(t) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && layerAccepted(proxy, layerMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        btVector3 p(0, 0, 0);
        p.setInterpolate3(from, to, r.m_hitFraction);
        hits.push_back({r.m_collisionObject, p, n, float(r.m_hitFraction)});
        // The fraction is left at its starting value, so the library does not shorten the ray
        // after a hit and colliders further along are still found.
        return m_closestHitFraction;  // keep collecting
    }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t layerMask;
    ClosestSweep(const btVector3& from, const btVector3& to, uint32_t mask)
        : ClosestConvexResultCallback(from, to), layerMask(mask) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) && layerAccepted(proxy, layerMask);
    }
    // A collider the sphere already overlaps at its origin reports a zero-length hit with a
    // meaningless normal; skip it the way a ray starting inside a collider passes through it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Gathers the colliders that touch a probe object. The callback runs per contact point, so one
// collider can be pushed several times; overlapSphere removes the repeats.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    uint32_t layerMask;
    const btCollisionObject* probe;
    std::vector<const btCollisionObject*> found;
    OverlapCollector(const btCollisionObject* p, uint32_t mask) : layerMask(mask), probe(p) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && layerAccepted(proxy, layerMask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        // The probe may arrive on either side of the pair, so the collider is whichever of the two
        // is not the probe.
        const btCollisionObject* o = w0->getCollisionObject();
        if (o == probe) o = w1->getCollisionObject();
        found.push_back(o);
        return 0;
    }
};

// Trigger pairs only need the overlap test done after the step; skipping their narrowphase
// here saves the duplicate work.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Triggers carry the no-contact-response flag. Returning before the default callback means
    // that no contact manifold is made for them; collectTriggers tests those pairs itself from the
    // broadphase pair list.
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

// Holds the Bullet objects, the slot tables and the per-step lists. PairFilter and the world keep
// pointers into this object, so it must stay at one address for its whole life.
struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->pairAllowed(p0, p1);
        }
    };

    // Bullet's default pools hold 4096 contact manifolds and collision algorithms (about 4 MB,
    // cleared when the world is made, at every start of the game). A level has a few hundred
    // touching pairs at most; past the pools Bullet allocates from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    // Declaration order matters from here to the world: the dispatcher points at the
    // configuration, and the world at all four objects above it. Reverse destruction takes the
    // world down first among them.
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<ColliderSlot> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    size_t liveColliders = 0;

    // Row a has bit b set when the two layers collide. setLayerCollision writes both rows, so the
    // matrix stays symmetric and pairAllowed needs to read just one of them.
    uint32_t layerMatrix[kLayerCount];
    std::unordered_set<uint64_t> ignored;  // pairKey of collider slot indices

    // Per-step lists, kept between steps so their capacity is reused.
    std::vector<TriggerRecord> prevTriggers, curTriggers;
    std::vector<ContactRecord> prevContacts, curContacts;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<MovedBody> moved;
    OverlapProbe probe;
    // Candidate list of raycast(), kept so a query allocates nothing once it has grown. Queries
    // on one world are therefore not reentrant, like the library's own broadphase ray stack.
    std::vector<RayCandidate> rayCandidates;

    Impl() {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
        // The pair filter reads layerMatrix and ignored through this pointer, so it is set before
        // the filter is handed to the broadphase.
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&nearCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only active objects get their bounds refreshed each step; static colliders refresh
        // theirs when the caller moves them.
        world.setForceUpdateAllAabbs(false);
    }

    // The slot table is declared after the world and so is destroyed before it. The world's
    // destructor still visits objects left in it, so they are taken out here while they exist.
    ~Impl() {
        for (auto& c : colliders)
            if (c.inWorld) world.removeCollisionObject(c.object.get());
    }

    // Decides whether the broadphase keeps a pair. Installing a filter callback replaces Bullet's
    // own group and mask test, so that test is repeated here, followed by the layer matrix and the
    // ignored pairs. It runs when a pair is formed, not on each step, which is why a change of
    // filter needs relink.
    bool pairAllowed(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) const {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!((layerMatrix[o0->getUserIndex2()] >> o1->getUserIndex2()) & 1u)) return false;
        // The empty check spares a hash lookup per pair in worlds that ignore nothing.
        if (!ignored.empty() &&
            ignored.count(pairKey(uint32_t(o0->getUserIndex()), uint32_t(o1->getUserIndex()))))
            return false;
        return true;
    }

    // Turns an id into a slot, or nullptr when the index is past the table, the slot is free, or
    // the generation differs. If slot 3 is removed at generation 1 and reused, its id becomes
    // {3,2} and the old {3,1} no longer matches. The pointer goes into a vector, so do not hold it
    // across an addCollider.
    ColliderSlot* find(ColliderId id) {
        if (id.index >= colliders.size()) return nullptr;
        ColliderSlot& c = colliders[id.index];
        return c.alive && c.generation == id.generation ? &c : nullptr;
    }
    const ColliderSlot* find(ColliderId id) const { return const_cast<Impl*>(this)->find(id); }
    BodySlot* find(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        BodySlot& b = bodies[id.index];
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const BodySlot* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }

    ColliderId idOf(uint32_t index) const { return {index, colliders[index].generation}; }
    BodyId bodyIdOf(const ColliderSlot& c) const {
        return c.body == kNone ? BodyId{} : BodyId{c.body, bodies[c.body].generation};
    }
    // Valid for a live body only: while a body exists, its collider's object is a btRigidBody,
    // because addBody installs one and removeBody replaces it.
    btRigidBody* rigid(const BodySlot& b) {
        return btRigidBody::upcast(colliders[b.collider].object.get());
    }
    const btRigidBody* rigid(const BodySlot& b) const {
        return btRigidBody::upcast(colliders[b.collider].object.get());
    }

    // Derives the filter group from the current body, body type and trigger flag. Bullet copies
    // the group when an object is added, so these three must change while the collider is out of
    // the world.
    int groupOf(const ColliderSlot& c) const {
        if (c.body == kNone) return c.trigger ? kStaticTrigger : kStaticSolid;
        if (bodies[c.body].type == BodyType::Kinematic)
            return c.trigger ? kKinematicTrigger : kKinematicSolid;
        return c.trigger ? kDynamicTrigger : kDynamicSolid;
    }

    // Does nothing for a disabled collider or one already inside, so callers can use it after a
    // change without checking both. Rigid bodies need addRigidBody, because a plain collision
    // object would not be simulated.
    void addToWorld(ColliderSlot& c) {
        if (!c.enabled || c.inWorld) return;
        int group = groupOf(c);
        if (auto* rb = btRigidBody::upcast(c.object.get()))
            world.addRigidBody(rb, group, maskFor(group));
        else
            world.addCollisionObject(c.object.get(), group, maskFor(group));
        c.inWorld = true;
    }
    void removeFromWorld(ColliderSlot& c) {
        if (!c.inWorld) return;
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    // Re-adding an object makes the broadphase re-run the pair filter for all its neighbours,
    // which is how filter changes (layers, ignores, trigger flag) take effect.
    void relink(ColliderSlot& c) {
        // Taking the object out also drops its cached contacts. The event lists compare ids and
        // not manifolds, so a pair still in contact after the next step gives no exit and enter.
        if (!c.inWorld) return;
        removeFromWorld(c);
        addToWorld(c);
    }

    // The owner's position is not the Bullet origin: the collider's centre is an offset in the
    // owner's axes, so it is rotated and added. With centre (0,1,0) and no rotation, an owner at
    // the origin gives an object at (0,1,0).
    static btTransform colliderTransform(const ColliderSlot& c, Vec3 position, Quat rotation) {
        return btTransform(toBt(rotation), toBt(position + rotation * c.centre));
    }
    // Inverse of colliderTransform: it takes the rotated centre off again, so an object at (0,1,0)
    // with centre (0,1,0) and no rotation gives an owner at the origin.
    static PhysicsPose ownerPose(const ColliderSlot& c) {
        const btTransform& t = c.object->getWorldTransform();
        Quat r = fromBt(t.getRotation());
        return {fromBt(t.getOrigin()) - r * c.centre, r};
    }

    // Validates the description and builds the Bullet shape. For a mesh it also leaves the vertex
    // data in the given slot, which must outlive the returned shape. It throws on bad input and
    // touches no world state, so addCollider calls it before taking a slot.
    std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, ColliderSlot& c) {
        const char* call = "addCollider";
        switch (s.type) {
            case ColliderShape::Type::Box: {
                Vec3 h = s.halfExtents;
                require(isFinite(h) && h.x > 0 && h.y > 0 && h.z > 0, call,
                        "box half extents must be finite and > 0");
                auto box = std::make_unique<btBoxShape>(toBt(h));
                float thinnest = std::min({h.x, h.y, h.z});
                // Half extents of (2, 1.5, 0.05) give a margin of 0.01; a box whose thinnest half
                // extent is 0.2 or more gets the full 0.04. The margin lies inside the box, so the
                // outer size stays as asked.
                box->setMargin(std::min(kDefaultBoxMargin, 0.2f * thinnest));
                return box;
            }
            case ColliderShape::Type::Sphere:
                require(isFinite(s.radius) && s.radius > 0, call,
                        "sphere radius must be finite and > 0");
                return std::make_unique<btSphereShape>(s.radius);
            case ColliderShape::Type::Capsule: {
                require(isFinite(s.radius) && s.radius > 0, call,
                        "capsule radius must be finite and > 0");
                require(isFinite(s.height) && s.height >= 0, call,
                        "capsule height must be finite and >= 0");
                // The library's capsule height is the distance between the cap centres.
                float between = std::max(0.0f, s.height - 2.0f * s.radius);
                // Height 1.8 with radius 0.3 gives 1.2 between the cap centres. A height below two
                // radii is clamped to 0, which leaves a sphere of that radius.
                return std::make_unique<btCapsuleShape>(s.radius, between);
            }
            case ColliderShape::Type::TriangleMesh: {
                require(!s.indices.empty() && s.indices.size() % 3 == 0, call,
                        "triangle mesh needs a non-empty index list whose size is a multiple of 3");
                // Indices are stored as int, so the vertex count must keep each of them below
                // 2^31.
                require(s.vertices.size() < size_t(1) << 31, call, "triangle mesh has too many vertices");
                auto mesh = std::make_unique<MeshData>();
                mesh->vertices.reserve(s.vertices.size() * 3);
                for (Vec3 v : s.vertices) {
                    require(isFinite(v), call, "triangle mesh vertex is not finite");
                    mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
                }
                mesh->indices.reserve(s.indices.size());
                for (uint32_t i : s.indices) {
                    // Bullet reads vertices through these indices without a check of its own, so
                    // one past the end would read outside the array.
                    if (i >= s.vertices.size())
                        fail(call, "triangle mesh index " + std::to_string(i) +
                                       " is past the vertex count " +
                                       std::to_string(s.vertices.size()));
                    mesh->indices.push_back(int(i));
                }
                // The last buffer change is behind us here. From this call on, the array refers to
                // the vectors' memory, so nothing may be appended to them.
                mesh->array = std::make_unique<btTriangleIndexVertexArray>(
                    int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)),
                    int(s.vertices.size()), mesh->vertices.data(), int(3 * sizeof(btScalar)));
                auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true, true);
                // Moving the unique_ptr leaves the MeshData where it is on the heap, so the
                // pointers held by the array and the shape stay good.
                c.mesh = std::move(mesh);
                return shape;
            }
        }
        fail(call, "unknown shape type");
    }

    // A collider without a body: a plain static object, or a ghost object when it is a trigger.
    std::unique_ptr<btCollisionObject> makeStaticObject(uint32_t index, const btTransform& t) {
        // Reads trigger, shape, layer, friction and restitution from the slot, so these must be
        // set before the call. The caller stores the result and adds it to the world.
        ColliderSlot& c = colliders[index];
        std::unique_ptr<btCollisionObject> o;
        if (c.trigger)
            o = std::make_unique<btGhostObject>();
        else
            o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c.shape.get());
        o->setWorldTransform(t);
        o->setInterpolationWorldTransform(t);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        setCommon(*o, index);
        // Static objects never need the narrowphase against sleeping bodies.
        o->forceActivationState(ISLAND_SLEEPING);
        return o;
    }

    // Links the Bullet object back to its slot and layer. Each new object has to pass through here
    // before it enters the world, because pairAllowed uses both indices at once.
    void setCommon(btCollisionObject& o, uint32_t index) {
        const ColliderSlot& c = colliders[index];
        o.setUserIndex(int(index));
        o.setUserIndex2(int(c.layer));
        o.setFriction(c.friction);
        o.setRestitution(c.restitution);
    }

    // Puts a body's mass, flags, damping and gravity into its rigid body, with velocities
    // zeroed. The body must be out of the world: the library caches static/kinematic status
    // when a body is added.
    void applyBodyState(ColliderSlot& c, const BodySlot& b) {
        btRigidBody* rb = btRigidBody::upcast(c.object.get());
        const btVector3 zero(0, 0, 0);
        if (b.type == BodyType::Kinematic) {
            // Zero mass is infinite mass to the solver: contacts cannot push a kinematic body.
            rb->setMassProps(0, zero);
        } else {
            btVector3 inertia(0, 0, 0);
            c.shape->calculateLocalInertia(b.mass, inertia);
            rb->setMassProps(b.mass, inertia);
        }
        // setMassProps(0) marks the body static; a kinematic one must not be.
        int flags = rb->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rb->setCollisionFlags(flags);
        // The world-space inertia depends on the mass properties and the current rotation, so it
        // is recomputed after the mass is set.
        rb->updateInertiaTensor();
        rb->setDamping(dampingFor(b.linearDrag), dampingFor(b.angularDrag));
        applyGravity(*rb, b);
        rb->setLinearVelocity(zero);
        rb->setAngularVelocity(zero);
        rb->clearForces();
        // Interpolation state is what a kinematic body's velocity is later derived from. Bringing
        // it level with the current pose keeps a type change from showing up as a sudden speed.
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->setInterpolationLinearVelocity(zero);
        rb->setInterpolationAngularVelocity(zero);
        if (b.type == BodyType::Kinematic) {
            // The step skips sleeping bodies when it works out kinematic velocities, so a
            // kinematic body must not fall asleep.
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // The plain setter does not leave DISABLE_DEACTIVATION, so a body that was kinematic
            // needs the forced one to be able to sleep again.
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
        }
    }

    // Bullet overwrites a body's gravity with the world's when the body is added or world gravity
    // changes, unless BT_DISABLE_WORLD_GRAVITY is set. The flag and the value are therefore
    // changed together; a zero value alone would be lost at the next add.
    void applyGravity(btRigidBody& rb, const BodySlot& b) {
        int f = rb.getFlags();
        if (b.type == BodyType::Dynamic && b.useGravity) {
            rb.setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            rb.setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    // Shared by the setTransform and teleport overloads. Arguments are checked before the id, so a
    // bad pose throws even for a stale id. Static objects move at once, kinematic bodies get a
    // target from which the step derives a velocity, and dynamic bodies are set down and woken
    // with their velocity kept. The teleport flag matters for kinematic bodies alone.
    bool place(ColliderId id, Vec3 position, Quat rotation, bool teleport, const char* call) {
        requireVec(position, call, "position");
        rotation = requireRotation(rotation, call);
        ColliderSlot* c = find(id);
        if (!c) return false;
        btTransform t = colliderTransform(*c, position, rotation);
        if (c->body == kNone) {
            c->object->setWorldTransform(t);
            c->object->setInterpolationWorldTransform(t);
            // The step refreshes bounds of active objects, and a static one is marked sleeping, so
            // the broadphase has to be told here. Outside the world there are no bounds to update;
            // they are computed on adding.
            if (c->inWorld) world.updateSingleAabb(c->object.get());
            return true;
        }
        btRigidBody* rb = btRigidBody::upcast(c->object.get());
        if (bodies[c->body].type == BodyType::Kinematic) {
            // The step derives the kinematic velocity from the previous to this transform.
            rb->setWorldTransform(t);
            if (teleport) {
                // With previous and current transform equal, the derived velocity is zero. Without
                // this, a jump of 10 m in a 0.02 s step would count as 500 m/s and throw whatever
                // the body touches.
                rb->setInterpolationWorldTransform(t);
                rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            }
        } else {
            rb->setCenterOfMassTransform(t);
            rb->activate(true);
        }
        return true;
    }

    // Turns a Bullet hit into the public form. The fraction is relative to the clamped cast
    // length: 0.25 of a 10 m cast is a distance of 2.5.
    PhysicsHit makeHit(const btCollisionObject* o, const btVector3& point, btVector3 normal,
                       float fraction, float length) const {
        uint32_t index = uint32_t(o->getUserIndex());
        const ColliderSlot& c = colliders[index];
        // A zero normal is passed on as it is, since normalizing it would divide by zero.
        if (normal.length2() > 0) normal.normalize();
        return {fromBt(point), fromBt(normal), fraction * length, idOf(index), bodyIdOf(c),
                c.userData};
    }

    // Exact overlap test of a trigger pair at the current poses. Convex pairs only need a yes
    // or no, which a distance query between the shapes' cores answers without the costly
    // penetration depth a contact query computes; anything else goes through a contact query.
    bool overlapping(btCollisionObject* o0, btCollisionObject* o1) {
        const btCollisionShape* s0 = o0->getCollisionShape();
        const btCollisionShape* s1 = o1->getCollisionShape();
        if (s0->isConvex() && s1->isConvex()) {
            auto* c0 = static_cast<const btConvexShape*>(s0);
            auto* c1 = static_cast<const btConvexShape*>(s1);
            const btTransform& t0 = o0->getWorldTransform();
            const btTransform& t1 = o1->getWorldTransform();
            btVector3 guess = t0.getOrigin() - t1.getOrigin();
            // The distance solver needs a direction to start from, and two objects at the same
            // origin give none, so an arbitrary axis is used.
            if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
            btGjkEpaSolver2::sResults r;
            // The distance is between the shapes without their margins, so the margins are added
            // back. A sphere's core is its centre and its margin its radius: spheres of radius 0.5
            // and 0.3 overlap when their centres are at most 0.8 apart.
            if (btGjkEpaSolver2::Distance(c0, t0, c1, t1, guess, r))
                return r.distance <= c0->getMargin() + c1->getMargin();
            // Cores that already intersect have no distance but do overlap. Other solver failures
            // fall through to the contact query below.
            if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
        }
        probe.hit = false;
        world.contactPairTest(o0, o1, probe);
        return probe.hit;
    }

    // Builds this step's list of trigger overlaps from the broadphase pairs, which pairAllowed has
    // already filtered, and reports the difference from the last step. A collider that was removed
    // or disabled leaves the pair list, so its exits are reported by the next step.
    void collectTriggers() {
        curTriggers.clear();
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& p = pairs[i];
            int g0 = p.m_pProxy0->m_collisionFilterGroup, g1 = p.m_pProxy1->m_collisionFilterGroup;
            if (!((g0 | g1) & kTriggers)) continue;
            auto* o0 = static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject);
            if (!overlapping(o0, o1)) continue;
            uint32_t i0 = uint32_t(o0->getUserIndex()), i1 = uint32_t(o1->getUserIndex());
            // The trigger side goes first; two triggers are ordered by slot.
            bool firstIsTrigger = (g0 & kTriggers) && (!(g1 & kTriggers) || i0 < i1);
            // Bullet may list a pair in either order, and a flipped key would read as an exit plus
            // an enter. Trigger 7 with solid 3 is stored as (7,3); triggers 7 and 3 are stored as
            // (3,7).
            if (!firstIsTrigger) std::swap(i0, i1);
            curTriggers.push_back(
                {idOf(i0), idOf(i1), colliders[i0].userData, colliders[i1].userData});
        }
        sortUnique(curTriggers);
        diffSorted(prevTriggers, curTriggers, [&](const TriggerRecord& r, bool enter) {
            triggerEvents.push_back({enter ? TriggerEvent::Phase::Enter : TriggerEvent::Phase::Exit,
                                     r.trigger, r.other, r.triggerUser, r.otherUser});
        });
        // The current list becomes the baseline for the next step, and the old one keeps its
        // capacity for reuse.
        prevTriggers.swap(curTriggers);
    }

    // Binary search by key, so prevContacts must still be the sorted list of the last step; it may
    // not be swapped before collectContacts has gone through the manifolds.
    bool wasTouching(const ContactRecord& r) const {
        auto it = std::lower_bound(prevContacts.begin(), prevContacts.end(), r);
        return it != prevContacts.end() && it->sameKey(r);
    }

    // Reduces each contact manifold to one record: the deepest point, the midpoint between both
    // surfaces there, and the impulse summed over its points. Records are then compared with the
    // last step's to give enter and exit events.
    void collectContacts() {
        curContacts.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
            int deepest = 0;
            float impulse = 0;
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // A negative distance means penetration, so the smallest value is the deepest
                // point. It also decides below whether the pair is close enough to count.
                if (pt.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
                impulse += pt.getAppliedImpulse();
            }
            const btManifoldPoint& pt = m->getContactPoint(deepest);
            uint32_t i0 = uint32_t(o0->getUserIndex()), i1 = uint32_t(o1->getUserIndex());
            btVector3 normal = pt.m_normalWorldOnB;  // on body 1, pointing towards body 0
            // Orders the pair by slot so that its key is the same from step to step. The normal is
            // flipped along with it and so points from b towards a in both cases.
            if (i0 > i1) {
                std::swap(i0, i1);
                normal = -normal;
            }
            const ColliderSlot& c0 = colliders[i0];
            const ColliderSlot& c1 = colliders[i1];
            ContactRecord r{idOf(i0), idOf(i1), bodyIdOf(c0), bodyIdOf(c1), c0.userData,
                            c1.userData,
                            fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                            fromBt(normal), impulse};
            // A pair first seen 0.015 m apart is not reported. Once it has come within 0.005 m, it
            // stays in the list at 0.015 m because wasTouching finds it.
            if (pt.getDistance() <= kTouchDistance || wasTouching(r)) curContacts.push_back(r);
        }
        sortUnique(curContacts);
        diffSorted(prevContacts, curContacts, [&](const ContactRecord& r, bool enter) {
            CollisionEvent e;
            e.phase = enter ? CollisionEvent::Phase::Enter : CollisionEvent::Phase::Exit;
            e.a = r.a;
            e.b = r.b;
            e.bodyA = r.bodyA;
            e.bodyB = r.bodyB;
            e.userDataA = r.userA;
            e.userDataB = r.userB;
            // On an exit the record is the one from the previous step, so its point, normal and
            // impulse describe a contact that is over; the event keeps its defaults.
            if (enter) {
                e.point = r.point;
                e.normal = r.normal;
                e.impulse = r.impulse;
            }
            collisionEvents.push_back(e);
        });
        prevContacts.swap(curContacts);
    }

    // Lists the dynamic bodies whose pose may have changed in this step. Kinematic bodies are left
    // out, since their pose comes from the caller.
    void collectMoved() {
        moved.clear();
        for (uint32_t i = 0; i < bodies.size(); ++i) {
            BodySlot& b = bodies[i];
            if (!b.alive || b.type != BodyType::Dynamic) continue;
            ColliderSlot& c = colliders[b.collider];
            if (!c.inWorld) continue;
            bool active = c.object->isActive();
            // A body active in step 5 and asleep after step 6 is reported in both, so the caller
            // gets its resting pose, and not in step 7.
            if (active || b.wasActive)
                moved.push_back({BodyId{i, b.generation}, idOf(b.collider), c.userData, ownerPose(c)});
            b.wasActive = active;
        }
    }

    // Drops each ignored pair that names this slot and lowers the partner's count. Without it, a
    // new collider in the reused slot would inherit the ignores of the old one.
    void eraseIgnores(uint32_t index) {
        for (auto it = ignored.begin(); it != ignored.end();) {
            uint32_t a = uint32_t(*it >> 32), b = uint32_t(*it);
            if (a == index || b == index) {
                uint32_t other = a == index ? b : a;
                if (other != index) --colliders[other].ignoreCount;
                it = ignored.erase(it);
            } else {
                ++it;
            }
        }
        colliders[index].ignoreCount = 0;
    }

    // Retires a body slot and makes its ids stale. It does not touch the collider, so the caller
    // has to reset ColliderSlot::body itself.
    void freeBody(uint32_t index) {
        BodySlot& b = bodies[index];
        b.alive = false;
        ++b.generation;
        b.collider = kNone;
        freeBodies.push_back(index);
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
// Moving hands over the pointer and leaves the Impl in place, so the addresses held by Bullet and
// PairFilter stay correct.
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

// --- world -------------------------------------------------------------------------------

void PhysicsWorld::setGravity(Vec3 g) {
    requireVec(g, "setGravity", "gravity");
    // Bullet skips sleeping bodies here and cannot see disabled ones, which are outside its world.
    // The loop below covers both, and leaves bodies with gravity switched off at zero.
    impl_->world.setGravity(toBt(g));
    // The library only updates awake bodies; sleeping ones must wake with the new gravity.
    for (auto& b : impl_->bodies)
        if (b.alive) impl_->applyGravity(*impl_->rigid(b), b);
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

// Advances the world by dt and rebuilds the event and moved lists. The spans returned by the
// getters refer to these lists, so they are good until the next step. A bad dt throws before
// anything is cleared.
void PhysicsWorld::step(float dt) {
    require(isFinite(dt) && dt > 0, "step", "dt must be finite and > 0 seconds");
    Impl& w = *impl_;
    w.triggerEvents.clear();
    w.collisionEvents.clear();
    // maxSubSteps = 0: exactly one internal step of dt, no accumulator and no interpolation.
    w.world.stepSimulation(dt, 0, dt);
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
    // A mesh's data is first parked in the local slot, so a throw from here leaves the world's
    // tables as they were.
    auto shape = w.makeShape(d.shape, fresh);

    uint32_t index;
    if (!w.freeColliders.empty()) {
        index = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        index = uint32_t(w.colliders.size());
        w.colliders.emplace_back();
    }
    // A reused slot still holds values of its last collider, so the fields are all set again. The
    // generation is the exception: it was raised on removal and must carry on from there.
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
    // Comes after the fields above, because both colliderTransform and makeStaticObject read them
    // from the slot.
    c.object = w.makeStaticObject(index, Impl::colliderTransform(c, d.position, rotation));
    w.addToWorld(c);
    ++w.liveColliders;
    return {index, c.generation};
}

// Also removes the collider's body, if it has one, and its ignored pairs. Exit events for what it
// was touching come from the next step.
bool PhysicsWorld::removeCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    // Must come first: Bullet holds a raw pointer to the object, which is destroyed below. Object,
    // shape and mesh then go in order of dependence.
    w.removeFromWorld(*c);
    if (c->body != kNone) w.freeBody(c->body);
    if (c->ignoreCount) w.eraseIgnores(id.index);
    c->object.reset();
    c->shape.reset();
    c->mesh.reset();
    c->alive = false;
    c->body = kNone;
    // Makes existing ids of this slot stale before it can be handed out again.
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
// Gives the owner's pose, not the shape's: the centre offset is taken out again.
std::optional<PhysicsPose> PhysicsWorld::pose(ColliderId id) const {
    const ColliderSlot* c = impl_->find(id);
    if (!c) return std::nullopt;
    return Impl::ownerPose(*c);
}

// A disabled collider leaves the Bullet world but keeps its slot, body and settings, so it can
// still be moved and changed, and its id stays valid.
bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    if (c->enabled == enabled) return true;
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

// Switches between solid and trigger while the collider is out of the world, so that addToWorld
// picks the group that fits the new flag.
bool PhysicsWorld::setTrigger(ColliderId id, bool isTrigger) {
    Impl& w = *impl_;
    ColliderSlot* c = w.find(id);
    if (!c) return false;
    require(!(isTrigger && c->type == ColliderShape::Type::TriangleMesh), "setTrigger",
            "a triangle mesh cannot be a trigger");
    if (c->trigger == isTrigger) return true;
    bool wasIn = c->inWorld;
    w.removeFromWorld(*c);
    c->trigger = isTrigger;
    if (c->body == kNone) {
        // Static triggers are ghost objects, static solids plain objects.
        btTransform t = c->object->getWorldTransform();
        // The old object is freed by this assignment, which is allowed because it has already left
        // the world. With a body, a change of flags is enough and the velocity is kept.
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
    // Slot and object each hold the layer, and the pair filter reads the object's copy, so it has
    // to be current before relink runs the filter.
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
    // Returns early because relinking discards cached contacts, which would be wasted work for a
    // setting that does not change. The call also validates nothing new; both layers were checked
    // above.
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        w.layerMatrix[a] |= 1u << b;
        w.layerMatrix[b] |= 1u << a;
    } else {
        w.layerMatrix[a] &= ~(1u << b);
        w.layerMatrix[b] &= ~(1u << a);
    }
    // Existing pairs were accepted under the old rule, so colliders on either layer are put
    // through the filter again. The cost grows with their number, so this is better done at setup
    // than in each frame.
    for (auto& c : w.colliders)
        if (c.alive && (c.layer == a || c.layer == b)) w.relink(c);
}

bool PhysicsWorld::layersCollide(uint32_t a, uint32_t b) const {
    requireLayer(a, "layersCollide");
    requireLayer(b, "layersCollide");
    return (impl_->layerMatrix[a] >> b) & 1u;
}

// Returns true when both ids are live, whether or not anything changed. The setting lasts until it
// is undone or one of the two colliders is removed.
bool PhysicsWorld::ignorePair(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    ColliderSlot* ca = w.find(a);
    ColliderSlot* cb = w.find(b);
    if (!ca || !cb) return false;
    require(a != b, "ignorePair", "a collider cannot be paired with itself");
    uint64_t key = pairKey(a.index, b.index);
    if (ignore) {
        // An insert that finds the key already there must not raise the counts, or they would no
        // longer match the set. The erase branch guards them the same way.
        if (!w.ignored.insert(key).second) return true;
        ++ca->ignoreCount;
        ++cb->ignoreCount;
    } else {
        if (!w.ignored.erase(key)) return true;
        --ca->ignoreCount;
        --cb->ignoreCount;
    }
    // Relinking one side is enough, since the pair is judged anew when either of its objects
    // enters the broadphase.
    w.relink(*ca);
    return true;
}

// False for a stale id as well, so it cannot be used to tell whether both colliders exist.
bool PhysicsWorld::isPairIgnored(ColliderId a, ColliderId b) const {
    if (!impl_->find(a) || !impl_->find(b)) return false;
    return impl_->ignored.count(pairKey(a.index, b.index)) != 0;
}

// --- rigid bodies ------------------------------------------------------------------------

namespace {
void validateBodyDesc(const RigidBodyDesc& d, const char* call) {
    require(isFinite(d.mass) && d.mass > 0, call, "mass must be finite and > 0 kg");
    require(isFinite(d.linearDrag) && d.linearDrag >= 0, call,
            "linear drag must be finite and >= 0");
    require(isFinite(d.angularDrag) && d.angularDrag >= 0, call,
            "angular drag must be finite and >= 0");
}
}  // namespace

// Turns a static collider into a body by replacing its Bullet object; the collider's id, shape,
// pose and trigger flag stay the same. A stale collider id returns a default BodyId instead of
// throwing, while a second body or a mesh collider throws.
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
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = uint32_t(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodySlot& b = w.bodies[index];
    b.alive = true;
    b.collider = colliderId.index;
    b.type = d.type;
    b.mass = d.mass;
    b.linearDrag = d.linearDrag;
    b.angularDrag = d.angularDrag;
    b.useGravity = d.useGravity;
    // A reused slot could still say true from its last body, which would report a move that did
    // not happen.
    b.wasActive = false;

    bool wasIn = c->inWorld;
    w.removeFromWorld(*c);
    // Built with zero mass and no motion state; applyBodyState fills in the real mass and flags.
    // Without a motion state the world transform is the one source of the pose.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = c->object->getWorldTransform();
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    info.m_friction = c->friction;
    info.m_restitution = c->restitution;
    auto rb = std::make_unique<btRigidBody>(info);
    w.setCommon(*rb, colliderId.index);
    // Frees the old static object, so it must already be out of the world. The body index is set
    // next, because groupOf needs it when the collider is added back.
    c->object = std::move(rb);
    c->body = index;
    w.applyBodyState(*c, b);
    if (wasIn) w.addToWorld(*c);
    return {index, b.generation};
}

// The collider stays where the body left it and becomes a static one again, solid or trigger as
// before. Velocity and mass are lost.
bool PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    BodySlot* b = w.find(id);
    if (!b) return false;
    uint32_t ci = b->collider;
    ColliderSlot& c = w.colliders[ci];
    bool wasIn = c.inWorld;
    w.removeFromWorld(c);
    btTransform t = c.object->getWorldTransform();
    // Cleared before the collider is added back, so that groupOf gives it a static group.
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

// Goes through applyBodyState, so a change of type zeroes the velocities; asking for the present
// type returns early and keeps them. The collider is taken out meanwhile because its filter group
// changes too.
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

// For a kinematic body the value is only stored and takes effect when it turns dynamic. For a
// dynamic one the inertia is recomputed with the mass, and the velocity is kept.
bool PhysicsWorld::setMass(BodyId id, float kg) {
    require(isFinite(kg) && kg > 0, "setMass", "mass must be finite and > 0 kg");
    Impl& w = *impl_;
    BodySlot* b = w.find(id);
    if (!b) return false;
    b->mass = kg;
    if (b->type == BodyType::Dynamic) {
        ColliderSlot& c = w.colliders[b->collider];
        btRigidBody* rb = btRigidBody::upcast(c.object.get());
        btVector3 inertia(0, 0, 0);
        c.shape->calculateLocalInertia(kg, inertia);
        rb->setMassProps(kg, inertia);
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
    // Applies to kinematic bodies as well and does not wake a sleeping one.
    impl_->rigid(*b)->setDamping(dampingFor(linearDrag), dampingFor(angularDrag));
    return true;
}

bool PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    b->useGravity = useGravity;
    btRigidBody* rb = impl_->rigid(*b);
    impl_->applyGravity(*rb, *b);
    // A body asleep on the ground would otherwise stay there after its gravity was switched.
    rb->activate(true);
    return true;
}

// Looks up the body's collider and takes the same path as the collider overload. A stale id
// returns false here before the pose is checked.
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
    return Impl::ownerPose(impl_->colliders[b->collider]);
}

// Like the force and impulse calls below, it returns true when the id is live, even if the body is
// kinematic and the call has no effect. Such a body gets its velocity from the way it is moved.
bool PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    requireVec(v, "setLinearVelocity", "velocity");
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
    rb->setLinearVelocity(toBt(v));
    // Bullet does not integrate a sleeping body, so the new velocity would have no effect until
    // something else woke it.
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
    // Bullet works in radians: 180 degrees per second is stored as about 3.14.
    rb->setAngularVelocity(toBt(degreesPerSecond * kDegToRad));
    rb->activate(true);
    return true;
}
std::optional<Vec3> PhysicsWorld::angularVelocityDegrees(BodyId id) const {
    const BodySlot* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(impl_->rigid(*b)->getAngularVelocity()) * kRadToDeg;
}

// Forces add up until the next step and act over its dt: 10 N on 2 kg for 0.02 s adds 0.1 m/s. A
// lasting push needs a call before each step.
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

// Changes the velocity at once and independently of dt: 6 N·s on 2 kg adds 3 m/s.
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
    // Bullet wants the lever arm from the centre of mass in world axes, not a world point. The
    // centre of mass is the collider's centre, so an impulse aimed there causes no spin.
    rb->applyImpulse(toBt(newtonSeconds), toBt(worldPoint) - rb->getCenterOfMassPosition());
    rb->activate(true);
    return true;
}

// Velocities are cleared first so that the body does not carry on with its old motion when it
// wakes. A body that was active is listed once more by movedBodies after the next step.
bool PhysicsWorld::sleep(BodyId id) {
    BodySlot* b = impl_->find(id);
    if (!b) return false;
    if (b->type != BodyType::Dynamic) return true;
    btRigidBody* rb = impl_->rigid(*b);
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
    // Kinematic bodies are kept from sleeping, so the answer needs no look at Bullet.
    if (b->type != BodyType::Dynamic) return false;
    return !impl_->rigid(*b)->isActive();
}

// --- queries -----------------------------------------------------------------------------

namespace {
// Validates a cast and returns its clamped length; 0 means nothing can be hit.
float castLength(Vec3 origin, Vec3 direction, float maxDistance, const char* call) {
    requireVec(origin, call, "origin");
    requireVec(direction, call, "direction");
    require(direction.sqrLength() > 1e-12f, call, "direction has zero length");
    // NaN gets its own test for clarity of the rule; infinity is allowed and is cut to
    // kMaxQueryDistance below. The direction need not have unit length, as the callers normalize
    // it.
    require(!std::isnan(maxDistance) && maxDistance >= 0, call, "maxDistance must be >= 0");
    return std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
}
}  // namespace

// Finds the nearest solid collider on an accepted layer. The broadphase gathers candidates, which
// are sorted by where the ray enters their bounds and then tested exactly until no later one can
// be nearer.
std::optional<PhysicsHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask) const {
    float length = castLength(origin, direction, maxDistance, "raycast");
    if (length <= 0) return std::nullopt;
    btVector3 from = toBt(origin), to = toBt(origin + direction.normalized() * length);
    std::vector<RayCandidate>& candidates = impl_->rayCandidates;
    candidates.clear();
    RayCandidates gather(from, to, layerMask, candidates);
    impl_->broadphase.rayTest(from, to, gather);
    std::sort(candidates.begin(), candidates.end(),
              [](const RayCandidate& a, const RayCandidate& b) { return a.enter < b.enter; });

    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    SingleRay best;  // carries the closest fraction so far into each test
    for (const RayCandidate& c : candidates) {
        // The hit fraction is turned into metres to compare with the entry distance. With a 100 m
        // ray and a hit at fraction 0.1, a candidate entered at 10.01 m is still tested, while one
        // at 10.03 m ends the loop, as do those sorted after it.
        if (best.hasHit() && c.enter > best.m_closestHitFraction * length + kRayBoundsSlack) break;
        btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(),
                                        c.object->getWorldTransform(), best);
    }
    if (!best.hasHit()) return std::nullopt;
    btVector3 point(0, 0, 0);
    point.setInterpolate3(from, to, best.m_closestHitFraction);
    return impl_->makeHit(best.m_collisionObject, point, best.normal, best.m_closestHitFraction,
                          length);
}

// Returns one hit per collider, nearest first. An empty result means that nothing was hit or the
// length was zero.
std::vector<PhysicsHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask) const {
    std::vector<PhysicsHit> out;
    float length = castLength(origin, direction, maxDistance, "raycastAll");
    if (length <= 0) return out;
    btVector3 from = toBt(origin), to = toBt(origin + direction.normalized() * length);
    AllRays cb(from, to, layerMask);
    impl_->world.rayTest(from, to, cb);
    out.reserve(cb.hits.size());
    for (const RawHit& h : cb.hits)
        out.push_back(impl_->makeHit(h.object, h.point, h.normal, h.fraction, length));
    // A mesh can be crossed several times; keep each collider's nearest crossing.
    std::sort(out.begin(), out.end(), [](const PhysicsHit& a, const PhysicsHit& b) {
        // Grouping by collider with the nearest first lets the unique pass below keep the right
        // one: A at 5, B at 3 and A at 2 become A2, A5, B3 and then A2, B3. The final sort
        // restores order by distance.
        return std::tie(a.collider, a.distance) < std::tie(b.collider, b.distance);
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const PhysicsHit& a, const PhysicsHit& b) {
                              return a.collider == b.collider;
                          }),
              out.end());
    std::sort(out.begin(), out.end(),
              [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; });
    return out;
}

std::optional<PhysicsHit> PhysicsWorld::linecast(Vec3 from, Vec3 to, uint32_t layerMask) const {
    requireVec(from, "linecast", "from");
    requireVec(to, "linecast", "to");
    Vec3 d = to - from;
    float length = d.length();
    // Two points that coincide have no direction, so this returns no hit where raycast would
    // throw. Longer segments go through raycast and share its limit of kMaxQueryDistance.
    if (length <= 1e-6f) return std::nullopt;
    return raycast(from, d / length, length, layerMask);
}

// Sweeps a sphere and returns the first collider it meets. The distance is how far the sphere's
// centre travels, while the point is where the surfaces touch. Colliders that overlap the sphere
// at its start are skipped by ClosestSweep.
std::optional<PhysicsHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, uint32_t layerMask) const {
    require(isFinite(radius) && radius > 0, "sphereCast", "radius must be finite and > 0");
    float length = castLength(origin, direction, maxDistance, "sphereCast");
    if (length <= 0) return std::nullopt;
    btSphereShape sphere(radius);
    btVector3 from = toBt(origin), to = toBt(origin + direction.normalized() * length);
    btTransform tf(btQuaternion::getIdentity(), from), tt(btQuaternion::getIdentity(), to);
    ClosestSweep cb(from, to, layerMask);
    impl_->world.convexSweepTest(&sphere, tf, tt, cb);
    if (!cb.hasHit()) return std::nullopt;
    return impl_->makeHit(cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                          cb.m_closestHitFraction, length);
}

// Returns the solid colliders that touch or overlap the sphere, sorted by id and without repeats.
std::vector<ColliderId> PhysicsWorld::overlapSphere(Vec3 centre, float radius,
                                                    uint32_t layerMask) const {
    requireVec(centre, "overlapSphere", "centre");
    require(isFinite(radius) && radius > 0, "overlapSphere", "radius must be finite and > 0");
    btSphereShape sphere(radius);
    // A temporary object on the stack that is handed to the contact query and never added to the
    // world, so it makes no pairs or events and needs no removal.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    OverlapCollector cb(&probe, layerMask);
    impl_->world.contactTest(&probe, cb);
    std::vector<ColliderId> out;
    out.reserve(cb.found.size());
    for (const btCollisionObject* o : cb.found) out.push_back(impl_->idOf(uint32_t(o->getUserIndex())));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace scope
