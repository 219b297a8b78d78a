/*
 * Pulses the target's scale: Play records the resting scale and restarts the clock, Update derives
 * the scale from elapsed time, and Stop restores the resting scale. Disabling the component also
 * stops it, so the target is not left enlarged.
 */
#include "kit/AttentionTween.h"

#include <cmath>

namespace scope {
SCOPE_REGISTER(AttentionTween);

void AttentionTween::describe(TypeBuilder<AttentionTween>& t) {
    t.field("target", &AttentionTween::target).field("scaleAmount", &AttentionTween::scaleAmount).atLeast(0);
    t.field("period", &AttentionTween::period).unit("s").atLeast(0)
        .field("pulses", &AttentionTween::pulses).atLeast(0);
    t.field("playOnEnable", &AttentionTween::playOnEnable);
    t.op("Play", &AttentionTween::Play).op("Stop", &AttentionTween::Stop);
}

GameObject* AttentionTween::targetObject() const {
    GameObject* o = target.get();
    return o ? o : &gameObject();
}

void AttentionTween::OnEnable() {
    if (playOnEnable) Play();
}

void AttentionTween::OnDisable() { Stop(); }

void AttentionTween::Play() {
    // A replay during a pulse keeps the first recorded scale; recording the enlarged one would
    // make the target grow.
    if (!playing_) baseScale_ = targetObject()->transform().localScale;
    playing_ = true;
    time_ = 0;
}

void AttentionTween::Stop() {
    if (!playing_) return;
    playing_ = false;
    targetObject()->transform().localScale = baseScale_;
}

void AttentionTween::Update() {
    if (!playing_) return;
    time_ += runtime().time().unscaledDeltaTime;
    float p = period > 0 ? period : 0.8f;
    // With period 0.8 and pulses 3, it ends at 2.4 s.
    if (pulses > 0 && time_ >= p * static_cast<float>(pulses)) {
        Stop();
        return;
    }
    // One pulse: up to scaleAmount and back, a half sine per period.
    float s = std::sin(3.14159265f * std::fmod(time_, p) / p);
    targetObject()->transform().localScale = baseScale_ * (1 + (scaleAmount - 1) * s);
}

}  // namespace scope
