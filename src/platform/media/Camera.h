#pragma once
// A view into the scene. The highest-depth enabled camera on an active object is drawn.
#include "platform/Runtime.h"

namespace scope {

class Camera : public Component {
    SCOPE_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;   // metres
    float farClip = 1500;
    int depth = 0;
    Color background{0.55f, 0.7f, 0.9f, 1};

    static void describe(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView).unit("degrees").range(1, 179).field("nearClip", &Camera::nearClip).unit("m").atLeast(0);
        t.field("farClip", &Camera::farClip).unit("m").atLeast(0).field("depth", &Camera::depth).field("background", &Camera::background);
    }

    // The camera tagged "MainCamera" (active, enabled), or nullptr. With several, the first
    // in scene order; only an object's first camera counts.
    static Camera* main(Runtime& rt);
    // The camera that is drawn now: the enabled camera of highest depth (the first in scene
    // order among equals).
    static Camera* current(Runtime& rt);
    // Whether the view drawn now is the player's own: the current camera is the main camera or
    // one on an object under it. The bullet camera, the fly-in, a cutscene's camera and the
    // kill camera are not (no scope mask, no reticle over their view).
    static bool mainViewShown(Runtime& rt);

    // Both look-ups run every frame (billboards, the renderer), so they read a list of the
    // enabled cameras on active objects, kept as cameras are enabled and disabled, never the
    // scene. Tags are read at each call, so retagging an object needs no notice.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace scope
