/*
 * Turns the fire and reload controls into shots, ammunition changes and hook events. Update polls
 * the input and calls TryFire, which spends a round, emits weaponFired and ammoChanged, casts the
 * ray and passes a hit to shotHit. Reload starts a timed routine, and reloading_ holds off both
 * firing and a second reload until that routine moves the rounds. Hook subscribers run in the
 * middle of a shot, so TryFire checks that the weapon still exists after each emit.
 */
#include "kit/WeaponController.h"

#include <algorithm>

#include "kit/InputState.h"
#include "kit/KitHooks.h"
#include "kit/PlayerController.h"
#include "kit/PlayerWalker.h"
#include "kit/Surfaces.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(WeaponController);

void WeaponController::describe(TypeBuilder<WeaponController>& t) {
    t.field("damage", &WeaponController::damage).atLeast(0).field("range", &WeaponController::range).unit("m").atLeast(0);
    t.field("fireInterval", &WeaponController::fireInterval).unit("s").atLeast(0);
    t.field("magazineSize", &WeaponController::magazineSize).atLeast(0).field("magazineAmmo", &WeaponController::magazineAmmo).atLeast(0);
    t.field("spareAmmo", &WeaponController::spareAmmo).atLeast(0);
    t.field("reloadsFromMagazines", &WeaponController::reloadsFromMagazines);
    t.field("reloadTime", &WeaponController::reloadTime).unit("s").atLeast(0).field("autoReload", &WeaponController::autoReload);
    t.field("zoomFieldOfView", &WeaponController::zoomFieldOfView).unit("degrees").range(1, 179).field("hitForce", &WeaponController::hitForce).unit("N s").atLeast(0);
    t.field("meleeSwingDelay", &WeaponController::meleeSwingDelay).unit("s").atLeast(0).field("meleeActive", &WeaponController::meleeActive);
    t.field("layerMask", &WeaponController::layerMask);
    t.field("fireSound", &WeaponController::fireSound).field("emptySound", &WeaponController::emptySound);
    t.field("reloadSound", &WeaponController::reloadSound);
    t.field("player", &WeaponController::player).field("input", &WeaponController::input);
    t.field("cameraObject", &WeaponController::cameraObject);
    t.op("Fire", &WeaponController::Fire).op("Reload", &WeaponController::Reload);
}

void WeaponController::Awake() {
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
    // The player has to be resolved first, because the input state is taken from it.
    if (!input && player) input = player->inputState();
    magazineSize = std::max(magazineSize, 0);
    // The size is made non-negative first, since clamp needs a lower bound no higher than the
    // upper one. Size 5 with 8 rounds starts at 5; the other 3 are dropped, not moved to the
    // spares.
    magazineAmmo = std::clamp(magazineAmmo, 0, magazineSize);
    spareAmmo = std::max(spareAmmo, 0);
}

void WeaponController::OnEnable() {
    instance = this;
    // A reload cut short by the object going inactive never finished.
    if (reloading_ && !runtime().scheduler().running(reloadHandle_)) reloading_ = false;
}

void WeaponController::OnDestroy() {
    // Another weapon may have been enabled since, and its claim on instance must survive this
    // one's end.
    if (instance == this) instance = nullptr;
}

void WeaponController::Start() { announceAmmo(); }

PlayerController* WeaponController::playerController() const { return player.get(); }

GameObject* WeaponController::aimCamera() const {
    if (GameObject* o = cameraObject.get()) return o;
    if (PlayerController* p = player.get())
        if (GameObject* o = p->cameraObject.get()) return o;
    if (Camera* c = Camera::main(runtime())) return &c->gameObject();
    return nullptr;
}

Vec3 WeaponController::aimOrigin() const {
    GameObject* cam = aimCamera();
    return cam ? cam->transform().position() : transform().position();
}

Vec3 WeaponController::aimDirection() const {
    GameObject* cam = aimCamera();
    return (cam ? cam->transform().forward() : transform().forward()).normalized();
}

void WeaponController::Update() {
    InputState* in = input.get();
    if (!in) return;
    if (in->reloadPress) {
        // The press is consumed even when Reload refuses it, so it cannot trigger a reload later.
        in->reloadPress = false;
        Reload();
    }
    // Held fire repeats at the fire rate; a frozen game does not shoot.
    const Time& t = runtime().time();
    // The tolerance lets a shot through when rounding leaves the elapsed time a hair short:
    // 0.9999995 passes for an interval of 1.
    if (in->fireHold && t.timeScale() > 0 && t.time - lastShotTime_ >= fireInterval - 1e-6) TryFire();
}

void WeaponController::Fire() { TryFire(); }

// Does not test fireInterval; that limit applies to held fire in Update, so a direct call can
// shoot at once.
bool WeaponController::TryFire() {
    PlayerController* p = player.get();
    if (reloading_ || (p && p->dead())) return false;
    int& rounds = reloadsFromMagazines ? magazineAmmo : spareAmmo;
    // Stamped before the empty check, so holding fire on an empty weapon clicks once per
    // fireInterval and not on every update.
    lastShotTime_ = runtime().time().time;
    if (rounds <= 0) {
        playClip(emptySound);
        if (autoReload) Reload();
        return false;
    }
    --rounds;
    ++shots_;
    playClip(fireSound, SoundPriority::PlayerShot);
    // A subscriber may destroy this weapon, after which no member may be touched. The early
    // returns still give true because the round is already spent.
    Ref<WeaponController> self(this);
    KitHooks::weaponFired.emit(*this);
    if (!self) return true;
    announceAmmo();
    if (!self) return true;

    Vec3 origin = aimOrigin(), dir = aimDirection();
    RaycastHit hit;
    // Cleared before the cast so that a miss does not leave the previous shot's hit behind.
    lastHit_.reset();
    if (firstHitPastShooter(origin, dir, hit)) {
        ShotHit shot;
        shot.hit = hit;
        shot.surface = surfaceOf(hit);
        shot.damage = damage;
        shot.direction = dir;
        shot.attackerPosition = origin;
        shot.attacker = &transform();
        shot.weapon = this;
        lastHit_ = shot;
        // The kit's own reaction: loose objects are knocked by the bullet.
        if (Rigidbody* rb = hit.rigidbody; rb && !rb->isKinematic && hitForce > 0)
            rb->AddForceAtPosition(dir * hitForce, hit.point, ForceMode::Impulse);
        KitHooks::shotHit.emit(shot);
        if (!self) return true;
    }
    // The counts are read again here, after the subscribers have run, so ammunition they added or
    // removed is taken into account.
    if (autoReload && reloadsFromMagazines && magazineAmmo == 0 && spareAmmo > 0) Reload();
    return true;
}

bool WeaponController::firstHitPastShooter(Vec3 origin, Vec3 dir, RaycastHit& out) const {
    // The camera sits inside the player's own capsule: the shot passes through the shooter.
    const GameObject* shooter = nullptr;
    if (PlayerController* p = player.get()) shooter = p->gameObject().root();
    auto hits = Physics::RaycastAll(runtime(), origin, dir, range, static_cast<uint32_t>(layerMask));
    // Sorting by distance makes the first hit that passes the filters below the nearest one.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& h : hits) {
        if (!h.gameObject) continue;
        if (shooter && h.gameObject->root() == shooter) continue;
        // Also skips walkers outside the shooter's own hierarchy, and still works when no player
        // is set.
        if (h.gameObject->GetComponentInParent<PlayerWalker>()) continue;
        out = h;
        return true;
    }
    return false;
}

void WeaponController::Reload() {
    if (reloading_ || !reloadsFromMagazines) return;
    if (magazineAmmo >= magazineSize || spareAmmo <= 0) return;
    reloading_ = true;
    playClip(reloadSound);
    reloadHandle_ = StartRoutine(reloadRoutine());
}

Routine WeaponController::reloadRoutine() {
    co_await wait(reloadTime);
    // Worked out after the wait, so spares gained meanwhile count. Size 5 with 2 loaded and 20
    // spare moves 3, leaving 5 and 17; with 1 spare it moves 1, leaving 3 and 0.
    int moved = std::min(magazineSize - magazineAmmo, spareAmmo);
    magazineAmmo += moved;
    spareAmmo -= moved;
    // Cleared before the announcement, so a subscriber to ammoChanged already sees the weapon
    // ready to fire.
    reloading_ = false;
    announceAmmo();
}

void WeaponController::announceAmmo() { KitHooks::ammoChanged.emit(*this); }

void WeaponController::playClip(const AudioClipRef& clip, SoundPriority priority) {
    if (clip.empty()) return;
    if (auto* src = GetComponent<AudioSource>(); src && src->isActiveAndEnabled()) src->PlayOneShot(clip, 1, priority);
    else PlayClipAtPoint(runtime(), clip, transform().position(), 1, priority);
}

}  // namespace scope
