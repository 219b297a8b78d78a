#pragma once
// Small motion and switching steps shared by the world behaviours.
#include <vector>

#include "platform/Runtime.h"
#include "platform/media/Animator.h"

namespace scope::world {

// `from` moved straight towards `to` by at most `maxStep` metres, never past it.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float len = d.length();
    if (len <= maxStep || len < 1e-9f) return to;
    return from + d * (maxStep / len);
}

// A step written per frame at 60 fps (`hundredths` of a metre each frame), scaled by this
// frame's game time relative to 1/60 s: exactly as written at 60 fps, the same ground per game
// second at any other frame rate, and nothing while paused (game time stands still).
inline float perFrameStep(const Time& t, float hundredths) {
    constexpr float kFramesPerSecond = 60.0f;
    return hundredths / 100.0f * (t.deltaTime * kFramesPerSecond);
}

// Turns `t` about the world axis through `pivot` by `degrees`: its position moves on the
// circle and its orientation turns with it.
inline void rotateAround(Transform& t, Vec3 pivot, Vec3 axis, float degrees) {
    Quat turn = Quat::angleAxis(degrees, axis);
    t.setPosition(pivot + turn * (t.position() - pivot));
    t.setRotation((turn * t.rotation()).normalized());
}

// The animator a level-start pose is set on: the object's own, or, on an NPC whose animator
// sits on its model child, the first one below it.
inline Animator* poseAnimator(Component& c) {
    if (auto* own = c.GetComponent<Animator>()) return own;
    return c.GetComponentInChildren<Animator>(true);
}

// Sets every listed object active or inactive, in list order; empty entries are skipped.
inline void setAllActive(const std::vector<Ref<GameObject>>& objects, bool on) {
    for (const Ref<GameObject>& o : objects)
        if (GameObject* g = o.get()) g->SetActive(on);
}

// The child at `i` of `route`, or nullptr when there is none (a route may lose children).
inline GameObject* childAt(GameObject* route, int i) {
    if (!route || i < 0 || static_cast<size_t>(i) >= route->children().size()) return nullptr;
    return route->children()[static_cast<size_t>(i)];
}

}  // namespace scope::world
