#pragma once
// A moving shine over a UI image while shineEnabled (its brightness cycles).
#include "platform/Runtime.h"

namespace scope {

class Image;

class ShineEffect : public Behaviour {
    SCOPE_COMPONENT(ShineEffect, Behaviour)
public:
    bool shineEnabled = false;
    Ref<Image> image;     // same object if unset
    float period = 1.5f;  // seconds per sweep, unscaled
    float strength = 0.35f;  // added brightness at the peak, 0..1

    static void describe(TypeBuilder<ShineEffect>& t);
    void Awake() override;
    void Update() override;

    void SetShine(bool on);
    float brightness() const { return brightness_; }  // 0 when not shining

private:
    float time_ = 0;
    float brightness_ = 0;
    Color base_;
    bool haveBase_ = false;
};

}  // namespace scope
