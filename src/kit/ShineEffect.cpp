/*
 * Pulses an image's colour: each update while enabled advances an unscaled clock, turns it into a
 * brightness and adds that to the red, green and blue of a base colour. The base is captured once,
 * on the first update that finds an image.
 */
#include "kit/ShineEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"

namespace scope {
SCOPE_REGISTER(ShineEffect);

void ShineEffect::describe(TypeBuilder<ShineEffect>& t) {
    t.field("shineEnabled", &ShineEffect::shineEnabled).field("image", &ShineEffect::image);
    t.field("period", &ShineEffect::period).unit("s").atLeast(0)
        .field("strength", &ShineEffect::strength).range(0, 1);
    t.op("SetShine", &ShineEffect::SetShine);
}

void ShineEffect::Awake() {
    if (!image) image = GetComponent<Image>();
}

void ShineEffect::SetShine(bool on) { shineEnabled = on; }

void ShineEffect::Update() {
    Image* img = image.get();
    if (img && !haveBase_) {
        base_ = img->color;
        haveBase_ = true;
    }
    if (!shineEnabled) {
        // Zero brightness means the last write already left the base colour, so nothing needs
        // restoring.
        if (brightness_ != 0 && img) img->color = base_;
        brightness_ = 0;
        time_ = 0;
        return;
    }
    time_ += runtime().time().unscaledDeltaTime;
    float p = period > 0 ? period : 1.5f;
    // A bright sweep in the first half of each period, then rest.
    float phase = std::fmod(time_, p) / p;
    // With period 2 and strength 0.35, time 0.5 gives phase 0.25 and the peak 0.35; from time 1 to
    // 2 nothing is added.
    brightness_ = phase < 0.5f ? strength * std::sin(3.14159265f * phase * 2) : 0;
    if (img) {
        img->color.r = std::min(1.0f, base_.r + brightness_);
        img->color.g = std::min(1.0f, base_.g + brightness_);
        img->color.b = std::min(1.0f, base_.b + brightness_);
    }
}

}  // namespace scope
