#pragma once
// Steered agents walking on one navigation mesh, with local avoidance between them.
// Agents are addressed by NavAgentId handles; a handle whose agent was removed is stale and
// every call with it is a harmless no-op (setters return false, getters return defaults).
// Call from one thread (the game thread).
#include <memory>
#include <optional>

#include "platform/Math.h"
#include "platform/navigation/NavAgentId.h"
#include "platform/navigation/NavAgentParams.h"
#include "platform/navigation/NavCrowdSettings.h"
#include "platform/navigation/NavMesh.h"

namespace scope {

class NavCrowd {
public:
    // Keeps the mesh alive. Throws NavError for a null mesh or bad settings.
    explicit NavCrowd(std::shared_ptr<const NavMesh> mesh, NavCrowdSettings settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    NavCrowd(NavCrowd&&) noexcept;
    NavCrowd& operator=(NavCrowd&&) noexcept;

    const NavMesh& mesh() const;

    // Places an agent on the mesh point nearest `position`. Throws NavError when the
    // parameters are out of range, nothing on the mesh is near, or the crowd is full.
    NavAgentId addAgent(Vec3 position, const NavAgentParams& params = {});
    bool removeAgent(NavAgentId id);
    bool contains(NavAgentId id) const;
    int agentCount() const;

    // A disabled agent keeps its state but neither moves nor blocks others.
    bool setEnabled(NavAgentId id, bool enabled);
    bool isEnabled(NavAgentId id) const;
    // A stopped agent holds its position (also against pushes) and keeps its destination;
    // it walks on when released.
    bool setStopped(NavAgentId id, bool stopped);
    bool isStopped(NavAgentId id) const;
    bool setSpeed(NavAgentId id, float metresPerSecond);  // throws NavError if < 0 or NaN
    float speed(NavAgentId id) const;
    bool setAcceleration(NavAgentId id, float metresPerSecond2);
    const NavAgentParams* params(NavAgentId id) const;  // nullptr when stale

    // Walks to the mesh point nearest `point`. Returns false (status Failed, nothing
    // changes position) when no mesh lies within destinationHalfExtents of it; an
    // unreachable destination gives a Partial path to the closest reachable point.
    // Throws NavError for a non-finite point.
    bool setDestination(NavAgentId id, Vec3 point);
    bool clearDestination(NavAgentId id);
    std::optional<Vec3> destination(NavAgentId id) const;  // snapped onto the mesh
    // Teleports onto the mesh point nearest `point`; false (agent unchanged) when none is
    // within placementHalfExtents. A destination not yet reached is planned again from there.
    bool warp(NavAgentId id, Vec3 point);

    NavPathStatus pathStatus(NavAgentId id) const;
    bool hasPath(NavAgentId id) const;      // Complete or Partial
    bool pathPending(NavAgentId id) const;  // requested, not yet searched
    bool hasArrived(NavAgentId id) const;
    // Metres along the path to its end; 0 once arrived; +infinity with no path (yet).
    float remainingDistance(NavAgentId id) const;

    Vec3 position(NavAgentId id) const;
    Vec3 velocity(NavAgentId id) const;  // m/s

    // Advances by dt game seconds; dt == 0 does nothing. Throws NavError if dt < 0 or NaN.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
