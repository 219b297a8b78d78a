/*
 * Each aiming signal refills a timer that Update drains, and the label's visibility and pulse
 * follow that timer.
 */
#include "combat/SpottedWarning.h"

#include <cmath>

#include "kit/KitHooks.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(SpottedWarning);

void SpottedWarning::describe(TypeBuilder<SpottedWarning>& t) {
    t.field("label", &SpottedWarning::label)
        .field("holdSeconds", &SpottedWarning::holdSeconds).unit("s").atLeast(0)
        .field("pulseSeconds", &SpottedWarning::pulseSeconds).unit("s").atLeast(0);
}

void SpottedWarning::OnEnable() {
    // Taking the larger value means a new signal can extend the wait but never shorten it.
    hooks_.add(KitHooks::npcAimingAtPlayer, [this](NpcController&) { left_ = std::max(left_, holdSeconds); });
}

void SpottedWarning::OnDisable() {
    hooks_.dropAll();
    left_ = 0;
    if (Text* l = label.get()) l->gameObject().SetActive(false);
}

void SpottedWarning::Update() {
    Text* l = label.get();
    if (!l) return;
    // Real time: the warning reads the same in slow motion.
    const float dt = runtime().time().unscaledDeltaTime;
    // Read before the timer drains, so even a frame longer than the hold shows the label once.
    const bool show = left_ > 0;
    left_ = std::max(0.0f, left_ - dt);
    if (l->gameObject().activeSelf() != show) {
        l->gameObject().SetActive(show);
        phase_ = 0;
    }
    if (!show || pulseSeconds <= 0) return;
    // Phase 0 gives alpha 1 and phase 0.5 gives 0.5; fmod wraps it.
    phase_ = std::fmod(phase_ + dt / pulseSeconds, 1.0f);
    // From full to half strength and back, once a pulse.
    l->color.a = 0.75f + 0.25f * std::cos(phase_ * 6.2831853f);
}

}  // namespace scope
