#pragma once
// A value in a range, changed by dragging; changes call the bound operations.
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"

namespace scope {

class Slider : public Component {
    SCOPE_COMPONENT(Slider, Component)
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;

    static void describe(TypeBuilder<Slider>& t) {
        t.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value);
        t.field("wholeNumbers", &Slider::wholeNumbers).field("interactable", &Slider::interactable);
        t.field("onValueChanged", &Slider::onValueChanged);
        t.op("SetValue", &Slider::SetValue);
    }

    // Clamps (and rounds for whole numbers); a real change calls the bindings.
    void SetValue(float v);
    // Changes the value without calling anyone.
    void SetValueWithoutNotify(float v) { value = clampValue(v); }
    float normalizedValue() const { return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0; }

private:
    float clampValue(float v) const;
};

}  // namespace scope
