#pragma once
// A laid-out rectangle in reference pixels: anchors are fractions of the parent rectangle,
// `position` offsets the pivot from the anchor point, `size` adds to the anchored span.
#include "platform/Runtime.h"

namespace scope {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // origin bottom left
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class UIRect : public Component {
    SCOPE_COMPONENT(UIRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;              // reference pixels
    Vec2 size{100, 40};         // reference pixels

    static void describe(TypeBuilder<UIRect>& t) {
        t.field("anchorMin", &UIRect::anchorMin).field("anchorMax", &UIRect::anchorMax);
        t.field("pivot", &UIRect::pivot).field("position", &UIRect::position).field("size", &UIRect::size);
    }

    // The rectangle inside `parent` (reference pixels).
    Rect layout(const Rect& parent) const {
        float ax0 = parent.x + parent.w * anchorMin.x, ax1 = parent.x + parent.w * anchorMax.x;
        float ay0 = parent.y + parent.h * anchorMin.y, ay1 = parent.y + parent.h * anchorMax.y;
        float w = (ax1 - ax0) + size.x, h = (ay1 - ay0) + size.y;
        float px = ax0 + (ax1 - ax0) * pivot.x + position.x;
        float py = ay0 + (ay1 - ay0) * pivot.y + position.y;
        return {px - w * pivot.x, py - h * pivot.y, w, h};
    }
};

}  // namespace scope
