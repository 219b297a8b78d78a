#include "app/desktop/Mat4.h"

#include <cmath>

namespace scope {

Mat4 Mat4::trs(Vec3 p, Quat q, Vec3 s) {
    Mat4 r;
    // The columns are the rotated, scaled basis vectors; rotating with the quaternion's own
    // product keeps the matrix in step with Transform's arithmetic.
    Vec3 cx = q * Vec3{s.x, 0, 0}, cy = q * Vec3{0, s.y, 0}, cz = q * Vec3{0, 0, s.z};
    const Vec3 cols[3] = {cx, cy, cz};
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = cols[c].x;
        r.at(1, c) = cols[c].y;
        r.at(2, c) = cols[c].z;
        r.at(3, c) = 0;
    }
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    r.at(3, 3) = 1;
    return r;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
    // Inverse of a rigid transform: transpose the rotation, rotate the negated position.
    Quat inv = rotation.normalized().inverse();
    Vec3 t = inv * (-position);
    Mat4 r;
    Vec3 cx = inv * Vec3::right(), cy = inv * Vec3::up(), cz = inv * Vec3::forward();
    const Vec3 cols[3] = {cx, cy, cz};
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = cols[c].x;
        r.at(1, c) = cols[c].y;
        r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    for (float& v : r.m) v = 0;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // Depth: view z = near maps to -1, z = far to +1; clip w is +z because the camera looks
    // along +z.
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = 1;
    return r;
}

Mat4 Mat4::ortho(float w, float h) {
    Mat4 r;
    r.at(0, 0) = 2.0f / w;
    r.at(1, 1) = 2.0f / h;
    r.at(2, 2) = -1;
    r.at(0, 3) = -1;
    r.at(1, 3) = -1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * in[k];
        out[row] = s;
    }
    return {out[0], out[1], out[2], out[3]};
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

std::optional<Vec2> projectToScreen(const Mat4& vp, Vec3 world, Vec2 size) {
    Vec4 c = vp * Vec4{world.x, world.y, world.z, 1};
    if (c.w <= 1e-6f) return std::nullopt;
    return Vec2{(c.x / c.w * 0.5f + 0.5f) * size.x, (c.y / c.w * 0.5f + 0.5f) * size.y};
}

}  // namespace scope
