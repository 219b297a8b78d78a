/*
 * Rebuilds the label's text from the slider on every update, after Awake has looked up whichever
 * reference was left unset. While either is missing, nothing is written.
 */
#include "kit/SliderValueText.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(SliderValueText);

void SliderValueText::describe(TypeBuilder<SliderValueText>& t) {
    t.field("slider", &SliderValueText::slider).field("label", &SliderValueText::label);
    t.field("scale", &SliderValueText::scale)
        .field("decimals", &SliderValueText::decimals).atLeast(0)
        .field("prefix", &SliderValueText::prefix);
    t.field("suffix", &SliderValueText::suffix);
}

void SliderValueText::Awake() {
    if (!slider) slider = GetComponent<Slider>();
    if (!label) label = GetComponentInChildren<Text>(true);
}

void SliderValueText::Update() {
    const Slider* s = slider.get();
    Text* t = label.get();
    if (!s || !t) return;
    char digits[32];
    // The clamp bounds the precision given to printf, and the buffer size cuts overlong output.
    // Value 0.256 with scale 100 and decimals 0 shows 26.
    std::snprintf(digits, sizeof digits, "%.*f", std::clamp(decimals, 0, 6), static_cast<double>(s->value) * scale);
    t->text = prefix + digits + suffix;
}

}  // namespace scope
