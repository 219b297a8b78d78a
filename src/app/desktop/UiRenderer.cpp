/*
 * Turns laid-out nodes into painter calls, in the order the layout lists them, so later nodes
 * cover earlier ones. It keeps no state: colours, fades and sizes are worked out anew from the
 * node, its component and the style on each draw. The painter must be inside a frame, between
 * begin() and end().
 */
#include "app/desktop/UiRenderer.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace scope {

namespace {
Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Sprites are not drawn from pictures (but for the few the painter was given, such as the kill
// photo); a name that says round gets a circle or pill.
bool roundSprite(const std::string& name) {
    return name.find("circle") != std::string::npos || name.find("round") != std::string::npos ||
           name.find("knob") != std::string::npos;
}

// Works along the longer side, with a square counting as horizontal. In a 200 x 20 slider at 0.25,
// with the default style, the track is 7 thick and the knob 20 wide, centred 50 from the left.
void drawSlider(const UiNode& n, UiPainter& p, const UiStyle& s) {
    const Slider& sl = *n.slider;
    bool live = sl.interactable && n.groupInteractable && sl.isActiveAndEnabled();
    float alpha = n.alpha * (live ? 1 : s.disabledAlpha);
    float t = std::clamp(sl.normalizedValue(), 0.0f, 1.0f);
    const Rect& r = n.rect;
    bool vertical = r.h > r.w;
    float across = vertical ? r.w : r.h;
    float th = across * s.sliderTrackHeight;
    float knob = across * s.sliderKnobSize;
    Rect track = vertical ? Rect{r.x + (r.w - th) * 0.5f, r.y, th, r.h} : Rect{r.x, r.y + (r.h - th) * 0.5f, r.w, th};
    p.shape(track, faded(s.sliderTrack, alpha), th * 0.5f);
    // The fill reuses the track's full rectangle and is cut by the amount, so its rounded start
    // matches the track at any value.
    p.shape(track, faded(s.sliderFill, alpha), th * 0.5f, vertical ? FillMethod::Vertical : FillMethod::Horizontal, t);
    if (knob > 0) {
        float cx = vertical ? r.x + r.w * 0.5f : r.x + r.w * t;
        float cy = vertical ? r.y + r.h * t : r.y + r.h * 0.5f;
        Color kc = s.sliderKnob;
        // The knob alone is darkened when the slider is not live; the lower alpha applies to all
        // its parts.
        if (!live) kc = {kc.r * s.disabledDarken, kc.g * s.disabledDarken, kc.b * s.disabledDarken, kc.a};
        p.shape({cx - knob * 0.5f, cy - knob * 0.5f, knob, knob}, faded(kc, alpha), knob * 0.5f);
    }
}
}  // namespace

// Not being tappable is tested first, so a button disabled while held looks disabled, not pressed.
Color UiRenderer::buttonTint(Color c, bool pressed, bool tappable, const UiStyle& s) {
    if (!tappable) return {c.r * s.disabledDarken, c.g * s.disabledDarken, c.b * s.disabledDarken, c.a * s.disabledAlpha};
    if (pressed) return {c.r * s.pressedDarken, c.g * s.pressedDarken, c.b * s.pressedDarken, c.a};
    return c;
}

void UiRenderer::draw(const UiLayout& layout, UiPainter& p, const UiStyle& s) {
    for (const UiNode& n : layout.nodes()) {
        if (n.alpha <= 0) continue;
        if (n.image) {
            const Image& im = *n.image;
            Color c = im.color;
            if (n.button) c = buttonTint(c, n.button->pressedLook, n.button->tappable(), s);
            // A negative radius on the image asks for the style's. Either is in reference pixels,
            // hence the scale; the round case below works from the already scaled rectangle.
            float radius = (im.cornerRadius >= 0 ? im.cornerRadius : s.cornerRadius) * n.scale;
            if (roundSprite(im.sprite.name)) radius = std::min(n.rect.w, n.rect.h) * 0.5f;
            // A registered picture replaces the shape and is drawn whole, without the image's
            // fill.
            if (const UiPainter::Picture* pic = p.picture(im.sprite.name)) p.picture(n.rect, *pic, faded(c, n.alpha), radius);
            else p.shape(n.rect, faded(c, n.alpha), radius, im.fillMethod, im.fillAmount);
        }
        if (n.slider) drawSlider(n, p, s);
        if (n.text) {
            const Text& t = *n.text;
            p.text(n.rect, t.text, t.fontSize * n.scale, faded(t.color, n.alpha), t.alignment, t.bold);
        }
    }
}

}  // namespace scope
