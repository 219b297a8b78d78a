#pragma once
// The view the renderer draws and the listener hears from: the current camera, or a default
// view over the origin when the scene has none (so a scene without a camera still shows).
#include "app/desktop/Mat4.h"
#include "platform/Runtime.h"

namespace scope {

struct CameraView {
    Vec3 position{0, 6, -14};
    Quat rotation;
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;   // metres
    float farClip = 1500;
    Color background{0.55f, 0.7f, 0.9f, 1};
    bool fromCamera = false;  // false: the default view
    Mat4 view, projection, viewProjection;

    Vec3 forward() const { return rotation * Vec3::forward(); }
    Vec3 right() const { return rotation * Vec3::right(); }
    Vec3 up() const { return rotation * Vec3::up(); }

    // The view of Camera::current(rt) for a screen of aspect width / height.
    static CameraView of(Runtime& rt, float aspect);
    static CameraView fallback(float aspect);
};

}  // namespace scope
