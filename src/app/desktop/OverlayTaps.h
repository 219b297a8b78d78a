#pragma once
// Tap areas that overlays declared in the last painted frame (see OverlayPainter).
#include <functional>
#include <vector>

#include "platform/ui/UIRect.h"

namespace scope {

struct OverlayTaps {
    struct Area {
        Rect rect;  // pixels, origin bottom left
        std::function<void()> onTap;
    };
    std::vector<Area> areas;  // later areas are on top
    bool captureAll = false;

    // The topmost area holding p, or nullptr.
    const Area* at(Vec2 p) const {
        for (size_t i = areas.size(); i-- > 0;)
            if (areas[i].rect.contains(p)) return &areas[i];
        return nullptr;
    }
    void clear() {
        areas.clear();
        captureAll = false;
    }
};

}  // namespace scope
