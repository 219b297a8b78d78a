/*
 * Adds bullets to the current weapon when a walker enters the trigger, then destroys its own
 * object. RemoveAfter reaches the same destruction through a timed routine, without giving
 * bullets.
 */
#include "kit/WeaponPickup.h"

#include <algorithm>

#include "kit/KitHooks.h"
#include "kit/PlayerWalker.h"
#include "kit/WeaponController.h"
#include "platform/colliders/Collider.h"
#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(WeaponPickup);

void WeaponPickup::describe(TypeBuilder<WeaponPickup>& t) {
    t.field("weaponName", &WeaponPickup::weaponName)
        .field("ammo", &WeaponPickup::ammo).unit("bullets").atLeast(0);
    t.field("pickupSound", &WeaponPickup::pickupSound);
    t.op("RemoveAfter", &WeaponPickup::RemoveAfter);
}

void WeaponPickup::OnTriggerEnter(Collider& other) {
    if (taken_ || !other.gameObject().GetComponentInParent<PlayerWalker>()) return;
    WeaponController* w = WeaponController::instance.get();
    // Leaves taken_ unset, so a later entry can still collect the bullets once a weapon is live.
    if (!w) return;
    taken_ = true;
    w->spareAmmo += std::max(ammo, 0);
    PlayClipAtPoint(runtime(), pickupSound, transform().position());
    // The spare count was changed from outside the weapon, so the announcement has to be made
    // here.
    KitHooks::ammoChanged.emit(*w);
    runtime().Destroy(&gameObject());
}

void WeaponPickup::RemoveAfter(float seconds) {
    pending_ = true;
    StartRoutine(removal(seconds));
}

Routine WeaponPickup::removal(float seconds) {
    co_await wait(seconds);
    runtime().Destroy(&gameObject());
}

}  // namespace scope
