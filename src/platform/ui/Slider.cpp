/*
 * Limits the slider's value and calls the bindings only when it changes.
 */
#include "platform/ui/Slider.h"

#include <cmath>

namespace scope {
SCOPE_REGISTER(Slider);

float Slider::clampValue(float v) const {
    // std::clamp needs lo <= hi, so swapped limits are put in order first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float nv = clampValue(v);
    if (nv == value) return;
    value = nv;
    invokeAll(onValueChanged, this, value);
}

}  // namespace scope
