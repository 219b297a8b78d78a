#pragma once
// Draws a laid-out UI: per object its Image (rounded rectangle, optional fill), then its
// Slider (track, fill, knob), then its Text. Buttons look darker while held and darker and
// faded while they cannot be tapped; CanvasGroup alpha multiplies everything below it.
#include "app/desktop/UiLayout.h"
#include "app/desktop/UiPainter.h"
#include "app/desktop/UiStyle.h"

namespace scope {

class UiRenderer {
public:
    static void draw(const UiLayout& layout, UiPainter& painter, const UiStyle& style);
    // The colour an image on a button is drawn with, given the button's state.
    static Color buttonTint(Color c, bool pressed, bool tappable, const UiStyle& style);
};

}  // namespace scope
