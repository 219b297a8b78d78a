#pragma once
// Column-major 4x4 matrices for the renderer. The world is left-handed (+x right, +y up,
// +z forward) and so is the view space: the camera looks along +z. The projection maps that
// straight onto the graphics API's clip space (x right, y up, depth -1 at near, +1 at far), so
// nothing is mirrored on the way to the screen.
#include <optional>

#include "platform/Math.h"

namespace scope {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

class Mat4 {
public:
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    // Translation x rotation x scale: the model matrix of a transform.
    static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    // The world-to-view matrix of a camera at `position` with `rotation`.
    static Mat4 view(Vec3 position, Quat rotation);
    // Vertical field of view in degrees; near and far in metres.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
    // Pixels (origin bottom left) to clip space.
    static Mat4 ortho(float width, float height);

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 transformPoint(Vec3 p) const;  // w = 1, no divide
};

// Where a world point lands on a screen of `size` pixels (origin bottom left), or nothing
// when it is behind the camera.
std::optional<Vec2> projectToScreen(const Mat4& viewProjection, Vec3 world, Vec2 size);

}  // namespace scope
