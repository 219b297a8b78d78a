#pragma once
// The HUD's warning that the player is in someone's sights: while any NPC takes aim at him or
// keeps firing at him, the `label` shows, pulsing, so he can duck out of sight or shoot first.
// It stays up for `holdSeconds` of real time after the last NPC looked away, so a warning
// does not flicker while two gunmen take turns.
#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class Text;

class SpottedWarning : public Behaviour {
    SCOPE_COMPONENT(SpottedWarning, Behaviour)
public:
    Ref<Text> label;            // its object is shown and hidden
    float holdSeconds = 0.3f;   // real seconds
    float pulseSeconds = 0.6f;  // real seconds from bright to faint and back

    static void describe(TypeBuilder<SpottedWarning>& t);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool showing() const { return left_ > 0; }

private:
    float left_ = 0;
    float phase_ = 0;
    Subscriptions hooks_;
};

}  // namespace scope
