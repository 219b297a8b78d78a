#pragma once
// A target the player shoots for more mission time: each pickup adds 10 s to the countdown,
// plays a sound and removes the object destroyDelay seconds later.
#include "platform/Runtime.h"

namespace scope {

class LevelManager;

class TimePickup : public Behaviour {
    SCOPE_COMPONENT(TimePickup, Behaviour)
public:
    // Seconds of mission time each pickup adds.
    static constexpr float kBonusSeconds = 10.0f;

    AudioClipRef PickupSound;
    float destroyDelay = 0.2f;  // seconds of game time before the object goes

    static void describe(TypeBuilder<TimePickup>& t) {
        t.field("PickupSound", &TimePickup::PickupSound)
            .field("destroyDelay", &TimePickup::destroyDelay).unit("s").atLeast(0);
        t.op("PickUp", &TimePickup::PickUp);
    }

    void Start() override;
    void PickUp();

private:
    Ref<LevelManager> levelManager;
};

}  // namespace scope
