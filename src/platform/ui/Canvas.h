#pragma once
// The root of a UI tree, drawn over the 3D view and scaled from its reference resolution.
#include "platform/Runtime.h"

namespace scope {

class Canvas : public Component {
    SCOPE_COMPONENT(Canvas, Component)
public:
    Vec2 referenceResolution{1280, 720};
    int sortingOrder = 0;  // higher draws on top

    static void describe(TypeBuilder<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution).field("sortingOrder", &Canvas::sortingOrder);
    }
};

}  // namespace scope
