/*
 * Carries an object along its waypoints by setting the transform directly, spending speed times
 * frame time each Update. StartMoving takes navigation away from an NPC controller on the same
 * object, and StopMoving gives it back, whether called by hand or at the end of the route.
 */
#include "kit/PathMover.h"

#include <algorithm>

#include "kit/NpcController.h"

namespace scope {
SCOPE_REGISTER(PathMover);

void PathMover::describe(TypeBuilder<PathMover>& t) {
    t.field("waypoints", &PathMover::waypoints).field("speed", &PathMover::speed).unit("m/s").atLeast(0);
    t.field("loop", &PathMover::loop).field("faceMovement", &PathMover::faceMovement);
    t.field("moveOnStart", &PathMover::moveOnStart);
    t.op("StartMoving", &PathMover::StartMoving).op("StopMoving", &PathMover::StopMoving);
}

void PathMover::Start() {
    if (moveOnStart) StartMoving();
}

void PathMover::StartMoving() {
    // A repeated call must not send a running mover back to the first waypoint.
    if (moving_) return;
    if (waypoints.empty()) {
        runtime().log().Log("PathMover on " + gameObject().name + ": no waypoints to move along");
        return;
    }
    moving_ = true;
    finished_ = false;
    index_ = 0;
    // The mover steers now; an NPC controller gets its navigation back at the end.
    if (auto* npc = GetComponent<NpcController>()) npc->StopNavigation();
}

void PathMover::StopMoving() {
    if (!moving_) return;
    moving_ = false;
    if (auto* npc = GetComponent<NpcController>()) npc->ResumeNavigation();
}

void PathMover::Update() {
    if (!moving_) return;
    float budget = speed * runtime().time().deltaTime;  // metres this frame
    const int n = static_cast<int>(waypoints.size());
    // Spend the frame's distance across as many waypoints as it reaches.
    for (int guard = 0; guard < n + 1 && budget > 0; ++guard) {
        GameObject* wp = waypoints[index_].get();
        Vec3 pos = transform().position();
        if (wp) {
            Vec3 to = wp->transform().position() - pos;
            float len = to.length();
            if (faceMovement) {
                Vec3 flat{to.x, 0, to.z};
                if (flat.sqrLength() > 1e-8f) transform().setRotation(Quat::lookRotation(flat));
            }
            // With 0.5 m of budget and 2 m to go, it moves a quarter of the way and the frame is
            // spent. At 0.2 m to go, it lands on the waypoint and carries 0.3 m on.
            if (len > budget) {
                transform().setPosition(pos + to * (budget / len));
                return;
            }
            transform().setPosition(wp->transform().position());
            budget -= len;
        }
        if (index_ + 1 < n) {
            ++index_;
        } else if (loop) {
            index_ = 0;
        } else {
            // Set only at the route's end, so finished() stays false after a stop by hand.
            finished_ = true;
            StopMoving();
            return;
        }
    }
}

}  // namespace scope
