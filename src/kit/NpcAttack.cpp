#include "kit/NpcAttack.h"

#include <cmath>

#include "kit/KitHooks.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/PositionalSound.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(NpcAttack);

void NpcAttack::describe(TypeBuilder<NpcAttack>& t) {
    t.field("damage", &NpcAttack::damage).unit("hit points").atLeast(0)
        .field("range", &NpcAttack::range).unit("m").atLeast(0);
    t.field("hitChance", &NpcAttack::hitChance).range(0, 1)
        .field("fireInterval", &NpcAttack::fireInterval).unit("s").atLeast(0);
    t.field("flashTime", &NpcAttack::flashTime).unit("s").atLeast(0)
        .field("muzzleFlash", &NpcAttack::muzzleFlash);
    t.field("fireSound", &NpcAttack::fireSound).field("muzzle", &NpcAttack::muzzle);
    t.field("aimTime", &NpcAttack::aimTime).unit("s").atLeast(0)
        .field("glint", &NpcAttack::glint)
        .field("glintBlink", &NpcAttack::glintBlink).unit("s").atLeast(0)
        .field("sightMemory", &NpcAttack::sightMemory).unit("s").atLeast(0);
}

namespace {
// The glint's share of the height of the view it is seen in: a few pixels whatever the
// distance and the scope's magnification, so it catches the eye in the open view and never
// hides the gunman's head in the scope.
constexpr float kGlintOfView = 0.012f;
}  // namespace

void NpcAttack::OnDisable() { lowerAim(); }

bool NpcAttack::takeAim(NpcController& shooter) {
    const double now = runtime().time().time;
    GameObject* tgt = shooter.target.get();
    const bool atPlayer = tgt && !shooter.targetController;
    // While the player has no say (his view taken by a cutscene or the bullet camera, the
    // pause menu open, his HUD and its warning hidden), an aim at him does not ripen: it is
    // held where it was and goes on when he is back, so a pause neither saves him from a shot
    // nor starts the gunman's aim over.
    bool frozen = false;
    if (atPlayer)
        if (const PlayerController* p = shooter.playerController(); p && !p->playControls()) frozen = true;
    if (aimStart_ < 0) aimStart_ = now;
    else if (frozen) aimStart_ += now - lastAim_;
    lastAim_ = now;
    lostAt_ = -1;
    const double taken = now - aimStart_;
    const bool aimed = taken >= aimTime - 1e-6;
    // Lit while it fires; while it takes aim, lit and dark by turns, starting lit.
    const bool lit = aimed || glintBlink <= 0 || static_cast<long>(taken / glintBlink) % 2 == 0;
    showGlint(lit);
    if (atPlayer && damage > 0 && hitChance > 0) KitHooks::npcAimingAtPlayer.emit(shooter);
    return aimed;
}

void NpcAttack::lostSight() {
    if (aimStart_ < 0) return;
    const double now = runtime().time().time;
    if (lostAt_ < 0) lostAt_ = now;
    if (now - lostAt_ < sightMemory) {
        showGlint(false);  // nothing to glint at while the line is blocked
        return;
    }
    lowerAim();
}

void NpcAttack::lowerAim() {
    aimStart_ = -1;
    lostAt_ = -1;
    if (MeshRenderer* g = glint.get()) g->setEnabled(false);
}

void NpcAttack::showGlint(bool lit) {
    MeshRenderer* g = glint.get();
    if (!g) return;
    g->setEnabled(lit);
    const Camera* view = Camera::current(runtime());
    if (!lit || !view) return;
    Transform& t = g->gameObject().transform();
    const float across = 2 * distance(t.position(), view->transform().position()) *
                         std::tan(view->fieldOfView * 0.5f * kDegToRad);
    const float size = kGlintOfView * across;
    // The glint's parents may be scaled (the gun model): its world size is what is kept.
    const Transform* up = t.parent();
    const Vec3 parent = up ? up->lossyScale() : Vec3::one();
    auto part = [size](float p) { return p > 1e-6f ? size / p : size; };
    t.localScale = {part(parent.x), part(parent.y), part(parent.z)};
}

// The tolerance keeps a rounding error from delaying a shot by a frame. lastShot_ starts far in
// the past, so the first shot need not wait.
bool NpcAttack::ready() const { return runtime().time().time - lastShot_ >= fireInterval - 1e-6; }

bool NpcAttack::Shoot(NpcController& shooter) {
    GameObject* tgt = shooter.target.get();
    if (!tgt || !isActiveAndEnabled()) return false;
    Runtime& rt = runtime();
    lastShot_ = rt.time().time;
    ++shots_;
    if (MeshRenderer* flash = muzzleFlash.get()) {
        flash->setEnabled(true);
        StartRoutine(flashRoutine());
    }
    Vec3 from = muzzle ? muzzle->transform().position() : shooter.eyePosition();
    PositionalSound::Play(rt, fireSound, from, 1, 1, 1, 1, 500);
    bool hit = hitChance >= 1 || rt.random().value() < hitChance;
    if (!hit) return false;
    ++hits_;
    Ref<NpcController> self(&shooter);
    // For an NPC only the hook is told the amount. The player is damaged directly, and the shooter
    // is checked again afterwards because that call may destroy it.
    if (NpcController* other = shooter.targetController.get()) {
        KitHooks::npcShotNpc.emit(shooter, *other, damage);
    } else if (PlayerController* p = shooter.playerController()) {
        p->ApplyDamage(damage);
        if (self) KitHooks::npcShotPlayer.emit(shooter, *p, damage);
    }
    return true;
}

Routine NpcAttack::flashRoutine() {
    co_await wait(flashTime);
    if (MeshRenderer* flash = muzzleFlash.get()) flash->setEnabled(false);
}

}  // namespace scope
