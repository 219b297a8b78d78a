#pragma once
// Walks its NPC along a hand-placed route: the children of `waypoint`, in child order. It
// moves the transform directly and counts an arrival when its collider enters a trigger
// volume tagged "WayPoint". At the end of a route that does not loop it hands the NPC back to
// its controller through the EvadeAI on the same object.
//
// Scene needs: each waypoint a trigger collider tagged "WayPoint"; the NPC a collider that
// takes part in trigger contacts (a kinematic Rigidbody on it, as two static colliders never
// report overlaps) and an EvadeAI.
#include "platform/Runtime.h"

namespace scope {

class MyWayPointManager : public Behaviour {
    SCOPE_COMPONENT(MyWayPointManager, Behaviour)
public:
    // Scene-set.
    Ref<GameObject> waypoint;    // the route
    float speed = 0;             // hundredths of a metre per frame at time scale 1; at least 10
    bool followOnStart = false;  // start walking on the first frame
    bool walkLoop = false;       // after the last waypoint go on with the first

    static void describe(TypeBuilder<MyWayPointManager>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // Begins the walk, or re-aims it at the waypoint being walked to.
    void startMovingOnWayPoint();
    // Stops walking and gives the NPC back to its controller.
    void stopMoving();

    int waypointNum() const { return waypointNum_; }
    int lastwaypoint() const { return lastwaypoint_; }
    bool isMovingOnPoint() const { return isMovingOnPoint_; }
    GameObject* currentTarget() const { return currentTarget_.get(); }
    bool walking() const { return currentTarget_.get() != nullptr; }

private:
    void changeTarget();
    void Reset();

    int waypointNum_ = 0;     // child index of the waypoint being walked to
    int lastwaypoint_ = 1;    // child count - 1, taken when walking starts
    bool isMovingOnPoint_ = false;  // set on each moving frame; arrivals count only then
    Ref<GameObject> currentTarget_;
};

}  // namespace scope
