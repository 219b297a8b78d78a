#pragma once
// Something in the level that answers the player's shots through the scene: every hit on its
// object or on anything below it calls `onShot`, handing on the shot's damage as the value (a
// bound operation that takes a number and is given no "arg" receives it), so a breakable crate
// binds its ApplyDamage here.
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class ShotTarget : public Behaviour {
    SCOPE_COMPONENT(ShotTarget, Behaviour)
public:
    std::vector<Binding> onShot;

    static void describe(TypeBuilder<ShotTarget>& t) { t.field("onShot", &ShotTarget::onShot); }
    void OnEnable() override;
    void OnDisable() override { hooks_.dropAll(); }

private:
    Subscriptions hooks_;
};

}  // namespace scope
