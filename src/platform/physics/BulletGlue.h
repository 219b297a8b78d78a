#pragma once
// The physics world's glue to the physics library, shared by the files that implement
// PhysicsWorld: collision filter groups, conversions between our maths types and the library's,
// argument checks, and the per-collider and per-body slots with the records of last step's
// trigger and contact pairs. Only the physics back end includes it.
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

#include "platform/physics/PhysicsWorld.h"

namespace scope::physics_glue {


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

inline int maskFor(int group) {
    switch (group) {
        case kStaticSolid: return kDynamicSolid | kBodyTriggers | kQuery;
        case kKinematicSolid: return kDynamicSolid | kTriggers | kQuery;
        case kDynamicSolid: return kSolids | kTriggers | kQuery;
        case kStaticTrigger: return kKinematicSolid | kDynamicSolid | kBodyTriggers;
        default: return kSolids | kTriggers;  // triggers on bodies
    }
}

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

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline bool isFinite(float f) { return std::isfinite(f); }
inline bool isFinite(Vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }

[[noreturn]] inline void fail(const char* call, const std::string& what) {
    throw std::invalid_argument(std::string("PhysicsWorld::") + call + ": " + what);
}
inline void require(bool ok, const char* call, const char* what) {
    if (!ok) fail(call, what);
}
inline void requireVec(Vec3 v, const char* call, const char* name) {
    if (!isFinite(v)) fail(call, std::string(name) + " is not finite");
}
inline Quat requireRotation(Quat q, const char* call) {
    if (!isFinite(q.x) || !isFinite(q.y) || !isFinite(q.z) || !isFinite(q.w))
        fail(call, "rotation is not finite");
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 < 1e-12f) fail(call, "rotation has zero length");
    return q.normalized();
}
inline void requireLayer(uint32_t layer, const char* call) {
    if (layer >= PhysicsWorld::kLayerCount)
        fail(call, "layer " + std::to_string(layer) + " is out of range 0..31");
}

// Per-second drag d to the library's damping factor c, applied as v *= (1 - c)^dt: choosing
// c = 1 - exp(-d) gives v *= exp(-d*dt) for any step length.
inline float dampingFor(float drag) { return 1.0f - std::exp(-drag); }

inline uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

struct MeshData {
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderSlot {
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
    bool inWorld = false;
    float friction = 0.6f;
    float restitution = 0.0f;
    uint32_t body = kNone;
    uint32_t ignoreCount = 0;
};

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

struct TriggerRecord {
    ColliderId trigger, other;
    uint64_t triggerUser = 0, otherUser = 0;
    bool operator<(const TriggerRecord& o) const {
        return std::tie(trigger, other) < std::tie(o.trigger, o.other);
    }
    bool sameKey(const TriggerRecord& o) const { return trigger == o.trigger && other == o.other; }
};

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
inline void diffSorted(const std::vector<R>& prev, const std::vector<R>& cur, Emit emit) {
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

template <class R>
inline void sortUnique(std::vector<R>& v) {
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


// A collider a closest-hit ray may hit (see PhysicsQueries.cpp), nearest bounds first.
struct RayCandidate {
    btScalar enter;  // metres along the ray to the collider's bounds, 0 when the origin is inside
    btCollisionObject* object;
};

// Trigger pairs only need the overlap test done after the step; skipping their narrowphase
// here saves the duplicate work.
inline void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace scope::physics_glue
