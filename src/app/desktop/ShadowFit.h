#pragma once
// Where the sun's one shadow map lies: a square seen straight down the sun's direction,
// centred where the camera looks and sized to what it sees there. The square's size comes
// in steps of a factor of two and its centre moves in steps of whole texels of the map, so
// while the scope pans or the camera turns the shadow edges stay put instead of crawling.
#include "app/desktop/Mat4.h"

namespace scope {

struct ShadowFit {
    Mat4 viewProjection;  // world to the map's clip space
    Vec3 centre;          // metres, snapped
    float halfSize = 0;   // metres from the centre to a side of the square
    float texel = 0;      // metres a texel covers

    // `lightDir` points from the sun into the world. `eye`, `forward` and `tanHalfFovY`
    // describe the camera; `aspect` its width over its height. `mapTexels`: the map's side,
    // of which a texel all round stays empty so samples past the edge read as lit.
    static ShadowFit fit(Vec3 lightDir, Vec3 eye, Vec3 forward, float tanHalfFovY, float aspect, int mapTexels);
};

}  // namespace scope
