#pragma once
// A weapon lying in the level (a dropped gun): the player walking into it takes its bullets;
// it can be removed after a time (the timed removal routine).
#include <string>

#include "platform/Runtime.h"

namespace scope {

class WeaponPickup : public Behaviour {
    SCOPE_COMPONENT(WeaponPickup, Behaviour)
public:
    std::string weaponName;
    int ammo = 10;  // spare bullets given to the player's weapon
    AudioClipRef pickupSound;

    static void describe(TypeBuilder<WeaponPickup>& t);
    void OnTriggerEnter(Collider& other) override;

    // Starts the timed removal: the object is destroyed `seconds` of game time from now.
    void RemoveAfter(float seconds);
    bool removalPending() const { return pending_; }

private:
    Routine removal(float seconds);
    bool pending_ = false;
    bool taken_ = false;
};

}  // namespace scope
