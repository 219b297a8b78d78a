#include "kit/NpcAttack.h"

#include "kit/KitHooks.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/PositionalSound.h"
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
}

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
