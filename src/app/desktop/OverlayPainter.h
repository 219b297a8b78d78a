#pragma once
// What an overlay may draw over the game and its UI (adverts, debug read-outs), in screen
// pixels with the origin bottom left. Overlays are painted every frame after the UI; the
// tap areas an overlay declares while painting take the taps of the frames that follow,
// before the UI and the game see them.
#include <functional>
#include <string_view>

#include "platform/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace scope {

class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;

    virtual Runtime& runtime() = 0;
    virtual Vec2 screenSize() const = 0;  // pixels
    // Pixels per reference pixel of a 1280 x 720 layout at this screen size.
    virtual float uiScale() const = 0;

    virtual void fillRect(const Rect& r, Color c, float cornerRadius = 0) = 0;
    // An outline `thickness` pixels wide inside r.
    virtual void frameRect(const Rect& r, Color c, float thickness, float cornerRadius = 0) = 0;
    // UTF-8 text wrapped to r's width and centred on r's height; `pixelSize` is the em size.
    virtual void text(const Rect& r, std::string_view utf8, float pixelSize, Color c,
                      TextAlign align = TextAlign::Center) = 0;

    // Taps inside r call onTap (on release, like UI buttons) and go no further.
    virtual void tapArea(const Rect& r, std::function<void()> onTap) = 0;
    // Taps anywhere go to this overlay's tap areas or nowhere: nothing under a full-screen
    // overlay reacts while it shows.
    virtual void captureAllTaps() = 0;
};

}  // namespace scope
