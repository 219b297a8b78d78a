#include "world/MyWayPointManager.h"

#include "platform/colliders/Collider.h"
#include "world/EvadeAI.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(MyWayPointManager);

void MyWayPointManager::describe(TypeBuilder<MyWayPointManager>& t) {
    t.field("waypoint", &MyWayPointManager::waypoint)
        .field("speed", &MyWayPointManager::speed).unit("cm/frame").atLeast(0)
        .field("followOnStart", &MyWayPointManager::followOnStart)
        .field("walkLoop", &MyWayPointManager::walkLoop);
    t.op("startMovingOnWayPoint", &MyWayPointManager::startMovingOnWayPoint)
        .op("stopMoving", &MyWayPointManager::stopMoving);
}

void MyWayPointManager::Start() {
    if (speed < 10) speed = 10;
    if (followOnStart) startMovingOnWayPoint();
}

void MyWayPointManager::startMovingOnWayPoint() {
    GameObject* route = waypoint.get();
    if (!route) {
        runtime().log().Log("Please assign a waypoint");
        return;
    }
    const int count = static_cast<int>(route->children().size());
    if (count == 0) {
        runtime().log().Log("MyWayPointManager on \"" + gameObject().name + "\": the route \"" + route->name +
                            "\" has no waypoints");
        return;
    }
    lastwaypoint_ = count - 1;
    // A route that lost children since the last walk: start again from its first waypoint.
    if (waypointNum_ < 0 || waypointNum_ > lastwaypoint_) waypointNum_ = 0;
    currentTarget_ = world::childAt(route, waypointNum_);
}

void MyWayPointManager::stopMoving() { Reset(); }

void MyWayPointManager::Update() {
    GameObject* target = currentTarget_.get();
    if (!target) return;
    isMovingOnPoint_ = true;
    Transform& me = transform();
    const Vec3 here = me.position();
    // The waypoint is pulled level with the walker, so the walk only ever turns its heading
    // and never climbs or descends.
    Vec3 point = target->transform().position();
    point.y = here.y;
    target->transform().setPosition(point);
    me.LookAt(point);
    // speed / 100 metres per 1/60 s of game time, so a paused game or the bullet camera's
    // slow motion holds the walker as well.
    const float step = world::perFrameStep(runtime().time(), speed);
    me.setPosition(world::moveTowards(here, point, step));
}

void MyWayPointManager::OnTriggerEnter(Collider& other) {
    if (!isMovingOnPoint_ || !other.gameObject().CompareTag("WayPoint")) return;
    if (waypointNum_ >= lastwaypoint_) {
        waypointNum_ = -1;
        if (!walkLoop) {
            Reset();
            return;
        }
    }
    changeTarget();
}

void MyWayPointManager::changeTarget() {
    waypointNum_ += 1;
    currentTarget_ = world::childAt(waypoint.get(), waypointNum_);
    if (!currentTarget_) {
        // The route lost its next waypoint (or the route itself) during the walk.
        runtime().log().Log("MyWayPointManager on \"" + gameObject().name + "\": the route has no waypoint " +
                            std::to_string(waypointNum_) + ", so the walk ends");
        Reset();
    }
}

void MyWayPointManager::Reset() {
    waypointNum_ = 0;
    currentTarget_ = nullptr;
    isMovingOnPoint_ = false;
    if (auto* evade = GetComponent<EvadeAI>()) evade->stopEvading();
}

}  // namespace scope
