#pragma once
// Walks its object over the runtime's navigation mesh, steering around other agents.
//
// The agent joins its runtime's NavigationSystem when enabled and leaves when disabled. It is
// placed on the mesh point nearest its object (within 2 m sideways, 4 m up or down); an agent
// with no mesh near it reports !isOnNavMesh() and its path calls do nothing.
// After the frame's every-frame hooks the agent moves by the frame's game time (not at all
// while paused) and writes its position (its height taken from the mesh, which floats up to
// 0.1 m above the floor) to the object, turning it toward its velocity at angularSpeed when
// updateRotation is set. Moving the object from game code warps the agent there.
// Field changes take effect in the next frame's update.
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"

namespace scope {

class NavigationSystem;

class NavAgent : public Component {
    SCOPE_COMPONENT(NavAgent, Component)
public:
    float speed = 3.5f;          // m/s, top walking speed
    float acceleration = 8.0f;   // m/s^2
    float angularSpeed = 360.0f; // deg/s, turning toward the walking direction
    float radius = 0.4f;         // m, at most 1 m
    float height = 1.8f;         // m
    float stoppingDistance = 0;  // m; closer than this (at least 0.1 m) counts as arrived
    bool updateRotation = true;

    static void describe(TypeBuilder<NavAgent>& t);

    // Plans a walk to the mesh point nearest `target` (within 5 m); false when the agent is
    // not on the mesh or nothing on the mesh is near the target. An unreachable target walks
    // to the closest reachable point.
    bool SetDestination(Vec3 target);
    // Teleports onto the mesh point nearest `position` (the object moves there too); a walk
    // in progress is planned again from there.
    void Warp(Vec3 position);
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    // Metres left along the path; 0 once arrived; +infinity with no path.
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const;
    Vec3 velocity() const;     // m/s
    Vec3 destination() const;  // snapped onto the mesh; the object's position with none
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;
    ~NavAgent() override;

private:
    friend class NavigationSystem;
    NavigationSystem* liveSystem() const;
    bool stopped_ = false;  // scene field "isStopped"
    NavigationSystem* system_ = nullptr;
    std::weak_ptr<void> systemAlive_;
    uint32_t entry_ = 0xFFFFFFFFu;
};

}  // namespace scope
