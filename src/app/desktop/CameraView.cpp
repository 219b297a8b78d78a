#include "app/desktop/CameraView.h"

#include <cmath>

#include "platform/media/Camera.h"

namespace scope {

namespace {
void finish(CameraView& v, float aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    // Keep the frustum valid whatever the scene says: a near plane of 0 or a far plane in
    // front of it would give a singular projection.
    v.nearClip = std::isfinite(v.nearClip) && v.nearClip > 1e-4f ? v.nearClip : 0.1f;
    if (!std::isfinite(v.farClip) || v.farClip <= v.nearClip * 1.001f) v.farClip = v.nearClip * 10000;
    if (!std::isfinite(v.fieldOfView) || v.fieldOfView < 1 || v.fieldOfView > 179) v.fieldOfView = 60;
    v.view = Mat4::view(v.position, v.rotation);
    v.projection = Mat4::perspective(v.fieldOfView, aspect, v.nearClip, v.farClip);
    v.viewProjection = v.projection * v.view;
}
}  // namespace

CameraView CameraView::fallback(float aspect) {
    CameraView v;
    v.rotation = Quat::lookRotation(Vec3{0, 0, 0} - v.position);
    finish(v, aspect);
    return v;
}

CameraView CameraView::of(Runtime& rt, float aspect) {
    Camera* c = Camera::current(rt);
    if (!c) return fallback(aspect);
    CameraView v;
    v.position = c->transform().position();
    v.rotation = c->transform().rotation().normalized();
    v.fieldOfView = c->fieldOfView;
    v.nearClip = c->nearClip;
    v.farClip = c->farClip;
    v.background = c->background;
    v.fromCamera = true;
    finish(v, aspect);
    return v;
}

}  // namespace scope
