#pragma once
// The six planes of a camera's view volume, for dropping meshes before they reach the
// graphics driver. With the software rasteriser every instance sent costs vertex work and
// triangle setup on the game's thread even when all of it lands off screen, and in a wide
// level a third or more of the scenery is behind or beside the camera.
#include "app/desktop/Mat4.h"

namespace scope {

class Frustum {
public:
    // The planes of clip space (-w <= x, y, z <= w) pulled back into the world through
    // `viewProjection`.
    static Frustum fromViewProjection(const Mat4& viewProjection);

    // False only when the box `model` x [-halfExtent, +halfExtent] lies wholly outside one
    // plane. A box that misses the volume only past one of its corners is kept: drawing it
    // costs a little, losing one that shows would be a hole in the picture.
    bool mayShow(const Mat4& model, Vec3 halfExtent) const;

private:
    Vec4 planes_[6];  // inside where dot(xyz, p) + w >= 0; not normalised
};

}  // namespace scope
