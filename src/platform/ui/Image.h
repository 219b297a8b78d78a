/*
 * Holds the settings of one UI rectangle and describes them by name, together with the names of
 * the fill methods.
 */
#pragma once
// A coloured, optionally sprited rectangle; `fillAmount` draws a fraction (progress bars).
#include "platform/Runtime.h"

namespace scope {

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Component {
    SCOPE_COMPONENT(Image, Component)
public:
    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    // LaodingTheImage writes this once per frame in steps of 0.005, so its bar stands at about
    // 0.25 after 50 frames.
    float fillAmount = 1;  // 0..1
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;
    float cornerRadius = -1;  // reference pixels; -1 takes the style's radius

    static void describe(TypeBuilder<Image>& t) {
        t.field("sprite", &Image::sprite)
            .field("color", &Image::color)
            .field("fillAmount", &Image::fillAmount).range(0, 1);
        t.field("fillMethod", &Image::fillMethod).field("raycastTarget", &Image::raycastTarget);
        // The bound is -1 rather than 0 so that the marker for the style's radius stays inside the
        // declared range.
        t.field("cornerRadius", &Image::cornerRadius).unit("px").atLeast(-1);
    }
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::FillMethod, {"None", scope::FillMethod::None}, {"Horizontal", scope::FillMethod::Horizontal},
                 {"Vertical", scope::FillMethod::Vertical}, {"Radial", scope::FillMethod::Radial});
