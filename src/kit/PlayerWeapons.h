#pragma once
// The player's weapons object: which weapon is in hand and the player controller it belongs
// to. NPCs read the current weapon's melee values through it.
#include "platform/Runtime.h"

namespace scope {

class PlayerController;
class WeaponController;

class PlayerWeapons : public Behaviour {
    SCOPE_COMPONENT(PlayerWeapons, Behaviour)
public:
    Ref<WeaponController> currentWeapon;  // the first weapon below this object if unset
    Ref<PlayerController> player;         // found in the scene if unset

    static void describe(TypeBuilder<PlayerWeapons>& t);
    void Awake() override;

    WeaponController* weapon() const;
    PlayerController* playerController() const;
};

}  // namespace scope
