#include "combat/CombatHooks.h"

#include <vector>

// KitHooks.h comes first: its signals are then initialised before this file's registration.
#include "kit/KitHooks.h"

#include "combat/AmmoText.h"
#include "combat/BulletCamShot.h"
#include "combat/CharacterDamage.h"
#include "combat/LocationDamage.h"
#include "combat/TimePickup.h"
#include "kit/Impacts.h"
#include "kit/NpcController.h"
#include "kit/WeaponController.h"
#include "platform/Runtime.h"

namespace scope {

namespace {

// A hit counts for an NPC only while its controller runs: dead NPCs have it switched off.
NpcController* liveController(NpcController* ai) { return ai && ai->enabled() ? ai : nullptr; }

// Routes one hit to the body part or NPC it struck; false when the object takes no damage.
bool damage(GameObject* o, float amount, Vec3 dir, Vec3 from, Transform* attacker, bool isPlayer, bool isExplosion) {
    if (!o) return false;
    if (auto* part = o->GetComponent<LocationDamage>(); part && liveController(part->AIComponent.get())) {
        part->ApplyDamage(amount, dir, from, attacker, isPlayer, isExplosion);
        return true;
    }
    if (auto* cd = o->GetComponent<CharacterDamage>(); cd && liveController(o->GetComponent<NpcController>())) {
        cd->ApplyDamage(amount, dir, from, attacker, isPlayer, isExplosion, nullptr, 0.0f);
        return true;
    }
    return false;
}

const bool installed = [] {
    CombatHooks::install();
    return true;
}();

}  // namespace

namespace {
Subscriptions& subscriptions() {
    static Subscriptions s;
    return s;
}
}  // namespace

void CombatHooks::install() {
    uninstall();
    subscriptions().add(KitHooks::shotHit, &CombatHooks::shotHit);
    subscriptions().add(KitHooks::blastHit, &CombatHooks::blastHit);
    subscriptions().add(KitHooks::npcShotNpc, &CombatHooks::npcShotNpc);
    subscriptions().add(KitHooks::ammoChanged, &CombatHooks::ammoChanged);
}

void CombatHooks::uninstall() { subscriptions().dropAll(); }

void CombatHooks::shotHit(const ShotHit& shot) {
    GameObject* o = shot.hit.gameObject;
    if (!o) return;
    Runtime& rt = o->runtime();
    Ref<GameObject> struck(o);
    bool hurt = damage(o, shot.damage, shot.direction, shot.attackerPosition, shot.attacker, shot.isPlayer, shot.isExplosion);
    if (!hurt)
        if (auto* pickup = o->GetComponent<TimePickup>()) pickup->PickUp();
    // A shot the bullet camera flies shows its impact when the bullet arrives.
    if (auto* cam = rt.FindObjectOfType<BulletCamShot>(); cam && cam->flying() && cam->flightTarget() == struck.get())
        return;
    ImpactRecord::of(rt).report(rt, {shot.hit.point, shot.hit.normal, shot.surface, struck.get()});
}

void CombatHooks::blastHit(const BlastHit& blast) {
    damage(blast.gameObject, blast.damage, blast.direction, blast.origin, blast.attacker, blast.isPlayer,
           blast.isExplosion);
}

void CombatHooks::npcShotNpc(NpcController& shooter, NpcController& target, float amount) {
    auto* cd = dynamic_cast<CharacterDamage*>(target.characterDamage.get());
    if (!cd) cd = target.GetComponent<CharacterDamage>();
    if (!cd) return;
    Vec3 from = shooter.eyePosition();
    Vec3 dir = (target.transform().position() - shooter.transform().position()).normalized();
    cd->ApplyDamage(amount, dir, from, &shooter.transform(), false, false, nullptr, 0.0f);
}

void CombatHooks::ammoChanged(WeaponController& weapon) {
    // Hidden labels get the counts too, so the HUD is right when it is shown again.
    for (AmmoText* label : weapon.runtime().FindObjectsOfType<AmmoText>(true)) {
        label->ammoGui = weapon.magazineAmmo;
        label->ammoGui2 = weapon.spareAmmo;
        label->showMags = weapon.reloadsFromMagazines;
    }
}

}  // namespace scope
