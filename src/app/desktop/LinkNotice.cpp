/*
 * Hands link requests to SDL and shows the outcome as a timed notice over the game. The overlay is
 * registered during static initialisation; install then sets the opener, which fills the one
 * shared notice that the overlay reads while painting, so a newer link replaces an older message.
 */
#include "app/desktop/LinkNotice.h"

#include <SDL.h>

#include "app/desktop/DesktopOverlays.h"

namespace scope {

namespace {

constexpr double kShownSeconds = 3.0;  // unscaled seconds a notice stays

struct Notice {
    std::string text;
    double until = 0;  // unscaled time
};
Notice& current() {
    static Notice n;
    return n;
}

const bool registered = [] {
    DesktopOverlays::add("link-notice", 40, [](OverlayPainter& p) {
        const Notice& n = current();
        if (n.text.empty() || p.runtime().time().unscaledTime > n.until) return;
        Vec2 s = p.screenSize();
        // On a screen 1280 pixels wide with k = 1 the box runs from x = 360 to x = 920.
        float k = p.uiScale();
        // Above the bottom edge, clear of the centre where the popups sit.
        Rect r{(s.x - 560 * k) * 0.5f, 24 * k, 560 * k, 56 * k};
        p.fillRect(r, {0.05f, 0.06f, 0.08f, 0.92f}, 12 * k);
        p.text(r, n.text, 24 * k, {1, 1, 1, 1});
    });
    return true;
}();

}  // namespace

std::string LinkNotice::text(const std::string& url, bool opened) {
    const bool mail = url.rfind("mailto:", 0) == 0;
    if (opened) return mail ? "Opened your mail program" : "Opened the store page";
    return mail ? "No mail program is set up to send feedback" : "No web browser is set up to open the store page";
}

void LinkNotice::install(Runtime& rt, bool systemOpens) {
    rt.platform().urlOpener = [&rt, systemOpens](const std::string& url) {
        // SDL_OpenURL returns 0 on success; with systemOpens false it is not called and the link
        // counts as not opened.
        const bool opened = systemOpens && SDL_OpenURL(url.c_str()) == 0;
        Notice& n = current();
        n.text = text(url, opened);
        n.until = rt.time().unscaledTime + kShownSeconds;
        rt.log().Log("desktop: " + n.text);
    };
}

}  // namespace scope
