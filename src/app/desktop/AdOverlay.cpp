/*
 * Paints the ad network's current state each frame and registers the tap areas that act on it.
 * Banner and MRec views come first; a full-screen ad, if one is up, then covers them and captures
 * the taps. The tap handlers run later, when input is handled, and they change the network and
 * note the matching script command in the journal.
 */
#include "app/desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/script/CommandJournal.h"
#include "platform/devices/ServicesSystem.h"

namespace scope {

namespace {
Color faded(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// The format as scripts name it (rewarded-interstitial, with a hyphen).
std::string scriptFormat(AdFormat f) {
    // Script commands spell the format with hyphens, so the underscores of toString() are replaced
    // before it is journalled.
    std::string s(toString(f));
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

}  // namespace

Rect AdOverlay::viewRect(AdFormat format, AdPosition position, Vec2 screen, float scale) {
    // Standard sizes in reference pixels: banner 320 x 50, MRec 300 x 250.
    float w = (format == AdFormat::MRec ? 300.0f : 320.0f) * scale;
    float h = (format == AdFormat::MRec ? 250.0f : 50.0f) * scale;
    // Relies on AdPosition counting in rows of three from the top left. Value 7 gives column 1,
    // row 2, the bottom centre: on a 1920 x 1080 screen at scale 1 a banner lies at x = (1920 -
    // 320) / 2 = 800, y = 0. Here y grows upwards, so the top row starts at screen.y - h.
    int i = static_cast<int>(position);
    int col = i % 3, row = i / 3;  // row 0 top, 1 centre, 2 bottom
    float x = col == 0 ? 0 : col == 1 ? (screen.x - w) * 0.5f : screen.x - w;
    float y = row == 0 ? screen.y - h : row == 1 ? (screen.y - h) * 0.5f : 0;
    return {x, y, w, h};
}

void AdOverlay::paint(OverlayPainter& p, LocalAdNetwork& ads, double now, const UiStyle& s) {
    Vec2 screen = p.screenSize();
    float k = p.uiScale();
    for (const AdViewState& v : ads.views()) {
        if (!v.visible) continue;
        Rect r = viewRect(v.format, v.position, screen, k);
        if (v.loaded) {
            p.fillRect(r, s.advertPanel, 4 * k);
            p.text(r, v.format == AdFormat::MRec ? "Advert\n300 x 250" : "Advert", s.advertTextSize * k * 0.8f, s.advertText);
            // Format and unit are copied for the handler, which runs after this loop and its `v`
            // are gone; `ads` and `rt` are held by reference and must outlive the tap area.
            AdFormat f = v.format;
            std::string unit = v.adUnit;
            Runtime& rt = p.runtime();
            p.tapArea(r, [&ads, &rt, f, unit] {
                if (ads.clickView(f, unit)) CommandJournal::note(rt, {"ad-click", scriptFormat(f)});
            });
        }
        // Drawn for views still loading too, which show as an empty frame that takes no taps.
        p.frameRect(r, s.advertFrame, std::max(1.0f, 2 * k), 4 * k);
    }

    std::optional<AdFormat> shown = ads.shownFormat();
    if (!shown) return;
    p.captureAllTaps();
    p.fillRect({0, 0, screen.x, screen.y}, s.advertOverlay);
    Runtime& rt = p.runtime();
    // A tap on the advert away from its close button is a click on it.
    p.tapArea({0, 0, screen.x, screen.y}, [&ads, &rt, f = *shown] {
        if (ads.clickShown()) CommandJournal::note(rt, {"ad-click", scriptFormat(f)});
    });
    double left = ads.watchRemaining(now);
    Rect title{0, screen.y * 0.52f, screen.x, s.advertTitleSize * k * 1.6f};
    p.text(title, "Advert", s.advertTitleSize * k, s.advertText);
    // Rounding up keeps "0 s" off the screen while time remains: 4.2 seconds left reads "5 s", and
    // 0.3 reads "1 s".
    std::string count = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) + " s" : "Finished";
    if (left > 0 && isRewardedFormat(*shown)) count = "Reward in " + count;
    p.text({0, screen.y * 0.38f, screen.x, s.advertTextSize * k * 2}, count, s.advertTextSize * k,
           faded(s.advertText, 0.85f));
    // Close button, top right.
    float bw = 160 * k, bh = 56 * k, m = 24 * k;
    Rect close{screen.x - bw - m, screen.y - bh - m, bw, bh};
    p.fillRect(close, s.advertButton, bh * 0.5f);
    p.text(close, left > 0 ? "Skip \u2715" : "Close \u2715", s.advertTextSize * k, s.advertText);
    // Fixed at paint time so that the tap does what the label said: a tap on "Skip" counts as an
    // early close even if the countdown has run out since.
    bool watched = left <= 0;
    p.tapArea(close, [&ads, &rt, watched] {
        CommandJournal::note(rt, {watched ? "ad-close" : "ad-close-early"});
        ads.closeShown(watched);
    });
}

void AdOverlay::paintFor(OverlayPainter& p, const UiStyle& style) {
    Runtime& rt = p.runtime();
    if (auto* sys = rt.system<ServicesSystem>()) paint(p, sys->localAds(), rt.time().unscaledTime, style);
}

}  // namespace scope
