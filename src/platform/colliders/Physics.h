#pragma once
// Scene queries and collision filters of a runtime's physics world.
// Layer masks: bit i selects GameObject::layer i. Queries never hit triggers, disabled or
// inactive colliders. They see colliders where the last physics step put them (objects moved
// since then are found at their old place until the next step; so are layer changes).
// A runtime without a PhysicsSystem answers every query with nothing.
// Bad arguments (non-finite values, zero direction, negative radius) log an error naming the
// call and the argument and find nothing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/colliders/RaycastHit.h"

namespace scope {

class Runtime;
class Collider;

inline constexpr uint32_t kAllLayers = 0xffffffffu;

class Physics {
public:
    Physics() = delete;
    static constexpr uint32_t kAllLayers = scope::kAllLayers;

    // The closest hit along the ray within maxDistance metres.
    static bool Raycast(Runtime& rt, Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = INFINITY, uint32_t layerMask = kAllLayers);
    // Every collider the ray crosses (its nearest hit), closest first.
    static std::vector<RaycastHit> RaycastAll(Runtime& rt, Vec3 origin, Vec3 direction,
                                              float maxDistance = INFINITY,
                                              uint32_t layerMask = kAllLayers);
    static bool Linecast(Runtime& rt, Vec3 from, Vec3 to, RaycastHit& hit,
                         uint32_t layerMask = kAllLayers);
    // Sweeps a sphere; colliders it already overlaps at the origin are skipped.
    static bool SphereCast(Runtime& rt, Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask = kAllLayers);
    static std::vector<Collider*> OverlapSphere(Runtime& rt, Vec3 center, float radius,
                                                uint32_t layerMask = kAllLayers);

    // Stops (or resumes) contacts and trigger events between two colliders. Works at any time:
    // a wish for a collider not in the world yet applies when it joins.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    // Layers 0..31; out of range logs an error.
    static void IgnoreLayerCollision(Runtime& rt, int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(Runtime& rt, int layerA, int layerB);
};

}  // namespace scope
