// PhysicsWorld: rays, line and sphere casts and sphere overlaps.
#include "platform/physics/PhysicsWorldImpl.h"

namespace scope {

namespace {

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
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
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
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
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
        const btCollisionObject* o = w0->getCollisionObject();
        if (o == probe) o = w1->getCollisionObject();
        found.push_back(o);
        return 0;
    }
};

float castLength(Vec3 origin, Vec3 direction, float maxDistance, const char* call) {
    requireVec(origin, call, "origin");
    requireVec(direction, call, "direction");
    require(direction.sqrLength() > 1e-12f, call, "direction has zero length");
    require(!std::isnan(maxDistance) && maxDistance >= 0, call, "maxDistance must be >= 0");
    return std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
}

}  // namespace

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
    if (length <= 1e-6f) return std::nullopt;
    return raycast(from, d / length, length, layerMask);
}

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

std::vector<ColliderId> PhysicsWorld::overlapSphere(Vec3 centre, float radius,
                                                    uint32_t layerMask) const {
    requireVec(centre, "overlapSphere", "centre");
    require(isFinite(radius) && radius > 0, "overlapSphere", "radius must be finite and > 0");
    btSphereShape sphere(radius);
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
