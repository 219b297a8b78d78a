#include "app/desktop/ShadowFit.h"

#include <algorithm>
#include <cmath>

namespace scope {

namespace {
// How far along the view the square is centred when the camera looks at the horizon or
// up, and the nearest and farthest it is centred when it looks down at the ground, metres.
constexpr float kLevelDistance = 90, kNearest = 15, kFarthest = 220;
// The square's half size: at least this, at most that (beyond it shadows fade in the haze).
constexpr float kSmallest = 12, kLargest = 256;
// The sun stands this far back from the centre and sees this deep, metres: more than the
// tallest tower and the length of its shadow.
constexpr float kSunDistance = 400, kSunDepth = 800;
// Texels the square's centre moves by at a time.
constexpr int kStep = 16;
}  // namespace

ShadowFit ShadowFit::fit(Vec3 lightDir, Vec3 eye, Vec3 forward, float tanHalfFovY, float aspect, int mapTexels) {
    ShadowFit s;
    Vec3 l = lightDir.normalized();
    if (l.sqrLength() < 0.5f) l = Vec3{0, -1, 0};
    Vec3 f = forward.normalized();
    // Where the view meets the ground, or a fixed distance ahead.
    float along = f.y < -0.02f ? std::clamp(eye.y / -f.y, kNearest, kFarthest) : kLevelDistance;
    Vec3 centre = eye + f * along;
    // What the view spans across at that distance, with a margin for shadows cast from
    // just outside it; then the next power of two, so zooming changes it in steps.
    float span = along * tanHalfFovY * std::max(aspect, 1.0f) * 1.5f;
    span = std::clamp(span, kSmallest, kLargest);
    s.halfSize = std::exp2(std::ceil(std::log2(span)));

    // A fixed frame around the sun's direction, so snapping is the same from frame to frame.
    Vec3 up = std::fabs(l.y) > 0.99f ? Vec3::forward() : Vec3::up();
    Quat rotation = Quat::lookRotation(l, up);
    Vec3 right = rotation * Vec3::right(), upAxis = rotation * Vec3::up();
    int inner = std::max(mapTexels - 2, 1);
    s.texel = 2 * s.halfSize / static_cast<float>(inner);
    float cx = dot(centre, right), cy = dot(centre, upAxis);
    // The square moves in steps of kStep texels: still whole texels, so edges do not crawl,
    // and coarse enough that a steady or slowly panning view keeps one square for many
    // frames, while the sun's depth of the stationary scenery is kept (see SceneRenderer).
    float step = s.texel * static_cast<float>(kStep);
    float sx = std::floor(cx / step) * step, sy = std::floor(cy / step) * step;
    s.centre = centre + right * (sx - cx) + upAxis * (sy - cy);

    Mat4 view = Mat4::view(s.centre - l * kSunDistance, rotation);
    // Orthographic: x and y over the square, depth over the sun's reach. The square fills
    // the inner texels only: the outer ring of the map stays clear.
    float k = static_cast<float>(inner) / static_cast<float>(std::max(mapTexels, 1));
    Mat4 proj;
    proj.at(0, 0) = k / s.halfSize;
    proj.at(1, 1) = k / s.halfSize;
    proj.at(2, 2) = 2 / kSunDepth;
    proj.at(2, 3) = -1;
    s.viewProjection = proj * view;
    return s;
}

}  // namespace scope
