#pragma once
// The scope's lens on the screen: a circle in the middle filling most of the shorter side.
// The mask is opaque beyond its rim, so through the scope the 3D view is drawn, culled and
// shadowed for the square around the lens alone (on a wide screen about half the pixels).
#include <algorithm>
#include <cmath>

namespace scope {

struct ScopeLens {
    // The lens's radius as a share of the screen's shorter side.
    static constexpr float kRadiusShare = 0.47f;
    // Pixels beyond the radius the square reaches: the mask's rim softens over one pixel
    // outside it, and the edge filter and the upscale read a texel beside each pixel.
    static constexpr float kMargin = 4;

    float x = 1, y = 1;  // the square's half sides over the screen's half width and half height

    static float radius(int width, int height) { return kRadiusShare * static_cast<float>(std::min(width, height)); }

    static ScopeLens of(int width, int height) {
        float half = radius(width, height) + kMargin;
        return {std::min(1.0f, half / (0.5f * static_cast<float>(std::max(width, 1)))),
                std::min(1.0f, half / (0.5f * static_cast<float>(std::max(height, 1))))};
    }

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The square in a target of `width` x `height` pixels: the window, or the 3D view drawn
    // at a scale of it. Whole pixels, rounded outwards, within the target.
    Rect in(int width, int height) const {
        int w = std::min(width, static_cast<int>(std::ceil(x * static_cast<float>(width))) + 2);
        int h = std::min(height, static_cast<int>(std::ceil(y * static_cast<float>(height))) + 2);
        return {(width - w) / 2, (height - h) / 2, w, h};
    }
};

}  // namespace scope
