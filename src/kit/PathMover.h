#pragma once
// Moves its object along an assigned list of waypoint objects at a fixed speed once told to
// start. An NPC controller on the same object is handed its navigation back at the end.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class PathMover : public Behaviour {
    SCOPE_COMPONENT(PathMover, Behaviour)
public:
    std::vector<Ref<GameObject>> waypoints;
    float speed = 3;           // metres per second of game time
    bool loop = false;         // after the last waypoint go on with the first
    bool faceMovement = true;  // turn to face the way it moves
    bool moveOnStart = false;

    static void describe(TypeBuilder<PathMover>& t);
    void Start() override;
    void Update() override;

    void StartMoving();
    void StopMoving();
    bool moving() const { return moving_; }
    bool finished() const { return finished_; }
    int currentIndex() const { return index_; }

private:
    bool moving_ = false;
    bool finished_ = false;
    int index_ = 0;
};

}  // namespace scope
