/*
 * Fills the weapon and player references on Awake, keeping those already assigned, and answers
 * lookups through them.
 */
#include "kit/PlayerWeapons.h"

#include "kit/PlayerController.h"
#include "kit/WeaponController.h"

namespace scope {
SCOPE_REGISTER(PlayerWeapons);

void PlayerWeapons::describe(TypeBuilder<PlayerWeapons>& t) {
    t.field("currentWeapon", &PlayerWeapons::currentWeapon).field("player", &PlayerWeapons::player);
}

void PlayerWeapons::Awake() {
    if (!currentWeapon) currentWeapon = GetComponentInChildren<WeaponController>(true);
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
}

WeaponController* PlayerWeapons::weapon() const {
    // Without a weapon of its own the object falls back to the shared WeaponController instance,
    // which can be null as well.
    if (WeaponController* w = currentWeapon.get()) return w;
    return WeaponController::instance.get();
}

PlayerController* PlayerWeapons::playerController() const { return player.get(); }

}  // namespace scope
