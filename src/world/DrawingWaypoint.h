#pragma once
// Sits on a route object: collects its children (the waypoints) in child order on the first
// frame and can hide their marker meshes while the game runs. The walker reads the route's
// children itself, not this list. (There is no scene editor in this build, so the route is
// never drawn; `drawWaypoints` is kept for the scene data.)
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class DrawingWaypoint : public Behaviour {
    SCOPE_COMPONENT(DrawingWaypoint, Behaviour)
public:
    bool drawWaypoints = true;          // scene-set; editor drawing only
    bool disableMeshOnRunTime = false;  // scene-set; hide each waypoint's marker mesh
    std::vector<Ref<GameObject>> wayPoints;
    Ref<GameObject> myTransform;

    static void describe(TypeBuilder<DrawingWaypoint>& t);
    void Start() override;
};

}  // namespace scope
