#include "app/desktop/Frustum.h"

#include <cmath>

namespace scope {

Frustum Frustum::fromViewProjection(const Mat4& vp) {
    auto row = [&](int r) { return Vec4{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    auto add = [](Vec4 a, Vec4 b, float s) { return Vec4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
    Vec4 w = row(3);
    Frustum f;
    for (int axis = 0; axis < 3; ++axis) {
        f.planes_[axis * 2] = add(w, row(axis), 1);       // -w <= x, y or z
        f.planes_[axis * 2 + 1] = add(w, row(axis), -1);  // x, y or z <= w
    }
    return f;
}

bool Frustum::mayShow(const Mat4& m, Vec3 h) const {
    // Centre and the three scaled half axes of the box in the world.
    Vec3 c{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    Vec3 ax{m.at(0, 0) * h.x, m.at(1, 0) * h.x, m.at(2, 0) * h.x};
    Vec3 ay{m.at(0, 1) * h.y, m.at(1, 1) * h.y, m.at(2, 1) * h.y};
    Vec3 az{m.at(0, 2) * h.z, m.at(1, 2) * h.z, m.at(2, 2) * h.z};
    for (const Vec4& p : planes_) {
        Vec3 n{p.x, p.y, p.z};
        // How far the box reaches towards the plane, in the plane's own (unnormalised) units.
        float reach = std::fabs(dot(n, ax)) + std::fabs(dot(n, ay)) + std::fabs(dot(n, az));
        if (dot(n, c) + p.w < -reach) return false;
    }
    return true;
}

}  // namespace scope
