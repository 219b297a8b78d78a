/*
 * Collects the direct children of a route object once at start, switching off marker meshes on
 * request.
 */
#include "world/DrawingWaypoint.h"

#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(DrawingWaypoint);

void DrawingWaypoint::describe(TypeBuilder<DrawingWaypoint>& t) {
    t.field("drawWaypoints", &DrawingWaypoint::drawWaypoints)
        .field("disableMeshOnRunTime", &DrawingWaypoint::disableMeshOnRunTime);
}

void DrawingWaypoint::Start() {
    myTransform = &gameObject();
    // Clearing first keeps entries already in the list from being doubled.
    wayPoints.clear();
    for (GameObject* child : gameObject().children()) {
        // A child without a renderer is still listed.
        if (disableMeshOnRunTime)
            if (auto* mesh = child->GetComponent<MeshRenderer>()) mesh->setEnabled(false);
        wayPoints.push_back(child);
    }
}

}  // namespace scope
