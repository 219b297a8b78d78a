/*
 * Static entry points through which game code casts rays, looks for overlaps and sets collision
 * filters. A query finds the runtime's PhysicsSystem, asks its world through guarded, and then has
 * toHit or colliderAt turn the user data of a result back into live components. A result whose
 * collider has left the table is dropped on the way. Filters go either to the system, which
 * remembers pairs of colliders, or straight to the world, which keeps the layer matrix.
 */
#include "platform/colliders/Physics.h"

#include <stdexcept>

#include "platform/colliders/Collider.h"
#include "platform/colliders/PhysicsSystem.h"

namespace scope {

namespace {

// Runs a world query; bad arguments (the world throws std::invalid_argument naming them) are
// logged once and answered with nothing.
template <class F>
auto guarded(PhysicsSystem& s, const char* call, F&& query) -> decltype(query()) {
    try {
        return query();
    } catch (const std::invalid_argument& e) {
        s.report(std::string("Physics.") + call + ": " + e.what());
        // The empty value has the query's own result type, so callers treat a refused query just
        // like one that found nothing.
        return {};
    }
}

// Has to run before the casts to uint32_t in the layer calls, where -1 would turn into 4294967295.
// A bad layer is logged on each call, unlike report, which drops repeats.
bool validLayer(Runtime& rt, int layer, const char* call) {
    if (layer >= 0 && layer < int(PhysicsWorld::kLayerCount)) return true;
    rt.log().Log(std::string("Physics.") + call + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

}  // namespace

bool Physics::Raycast(Runtime& rt, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s) return false;
    auto h = guarded(*s, "Raycast", [&] { return s->world().raycast(origin, direction, maxDistance, layerMask); });
    // toHit writes only on success, so after a miss hit still holds what the caller put there.
    return h && s->toHit(*h, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(Runtime& rt, Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask) {
    std::vector<RaycastHit> out;
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s) return out;
    auto hits =
        guarded(*s, "RaycastAll", [&] { return s->world().raycastAll(origin, direction, maxDistance, layerMask); });
    out.reserve(hits.size());
    for (const PhysicsHit& h : hits) {
        RaycastHit r;
        // Skipping unresolved hits keeps the order of the rest, so the result may be shorter than
        // hits.
        if (s->toHit(h, r)) out.push_back(r);
    }
    return out;
}

bool Physics::Linecast(Runtime& rt, Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s) return false;
    auto h = guarded(*s, "Linecast", [&] { return s->world().linecast(from, to, layerMask); });
    return h && s->toHit(*h, hit);
}

bool Physics::SphereCast(Runtime& rt, Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask) {
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s) return false;
    auto h = guarded(*s, "SphereCast",
                     [&] { return s->world().sphereCast(origin, radius, direction, maxDistance, layerMask); });
    return h && s->toHit(*h, hit);
}

std::vector<Collider*> Physics::OverlapSphere(Runtime& rt, Vec3 center, float radius, uint32_t layerMask) {
    std::vector<Collider*> out;
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s) return out;
    // An overlap yields bare ids rather than hits, so each needs two lookups: id to user data,
    // then user data to collider.
    auto ids = guarded(*s, "OverlapSphere", [&] { return s->world().overlapSphere(center, radius, layerMask); });
    for (ColliderId id : ids)
        if (auto u = s->world().userData(id))
            if (Collider* c = s->colliderAt(*u)) out.push_back(c);
    return out;
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    PhysicsSystem* s = PhysicsSystem::of(a.runtime());
    if (!s) {
        a.runtime().log().Log("Physics.IgnoreCollision: the runtime has no physics system");
        // Without a system nothing is remembered; the call must be repeated once one exists.
        return;
    }
    s->ignore(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    PhysicsSystem* s = PhysicsSystem::of(a.runtime());
    return s && s->ignored(a, b);
}

void Physics::IgnoreLayerCollision(Runtime& rt, int layerA, int layerB, bool ignore) {
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s || !validLayer(rt, layerA, "IgnoreLayerCollision") || !validLayer(rt, layerB, "IgnoreLayerCollision"))
        return;
    // The world stores whether two layers collide, hence the negation here and in the getter.
    s->world().setLayerCollision(uint32_t(layerA), uint32_t(layerB), !ignore);
}

bool Physics::GetIgnoreLayerCollision(Runtime& rt, int layerA, int layerB) {
    PhysicsSystem* s = PhysicsSystem::of(rt);
    if (!s || !validLayer(rt, layerA, "GetIgnoreLayerCollision") || !validLayer(rt, layerB, "GetIgnoreLayerCollision"))
        return false;
    return !s->world().layersCollide(uint32_t(layerA), uint32_t(layerB));
}

}  // namespace scope
