#pragma once
// Shows a slider's value on a text label next to it, every frame: the value times `scale`
// (100 shows 0..1 as a percentage), with `decimals` digits after the point (0: whole
// numbers), between `prefix` and `suffix`.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class Slider;
class Text;

class SliderValueText : public Behaviour {
    SCOPE_COMPONENT(SliderValueText, Behaviour)
public:
    Ref<Slider> slider;  // same object if unset
    Ref<Text> label;     // the first text below this object if unset
    float scale = 1;
    int decimals = 0;
    std::string prefix;
    std::string suffix;

    static void describe(TypeBuilder<SliderValueText>& t);
    void Awake() override;
    void Update() override;
};

}  // namespace scope
