#pragma once
// Draws the local ad network's state over the game: banner and MRec placeholders where the
// game showed them, and while a full-screen ad is up a dark overlay with "Advert", the
// seconds left of the watch and a close button. Closing before the countdown ends skips the
// ad (no reward); after it, the ad counts as watched to the end.
#include "app/desktop/OverlayPainter.h"
#include "app/desktop/UiStyle.h"
#include "platform/services/LocalAdNetwork.h"

namespace scope {

class AdOverlay {
public:
    // `now`: seconds on the network's clock (the runtime's unscaled time).
    static void paint(OverlayPainter& p, LocalAdNetwork& ads, double now, const UiStyle& style);
    // Paints the ads of the runtime's services system; nothing when it has none.
    static void paintFor(OverlayPainter& p, const UiStyle& style);
    // A view's rectangle in pixels for a screen of `screen` pixels and UI scale `scale`.
    static Rect viewRect(AdFormat format, AdPosition position, Vec2 screen, float scale);
};

}  // namespace scope
