/*
 * Turns hits on one body part into damage on its NPC, at once or after a bullet-camera flight.
 * ApplyDamage either passes the shot straight to executeApplyDamage or leaves it in the temp_
 * fields, from which KillSHOT later replays it through the same function. Both routes end in the
 * NPC's CharacterDamage, so the multiplier and the head-shot effects live in one place. OnEnable
 * and Start fill the references to the body and the game manager that these steps rely on.
 */
#include "combat/LocationDamage.h"

#include "combat/BulletCamShot.h"
#include "combat/CharacterDamage.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/PositionalSound.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/Collision.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/Rigidbody.h"

namespace scope {
SCOPE_REGISTER(LocationDamage);

void LocationDamage::describe(TypeBuilder<LocationDamage>& t) {
    t.field("AIComponent", &LocationDamage::AIComponent);
    t.field("damageMultiplier", &LocationDamage::damageMultiplier).atLeast(0)
        .field("damageForce", &LocationDamage::damageForce).unit("N s").atLeast(0);
    t.field("headShot", &LocationDamage::headShot).field("bodyshot", &LocationDamage::bodyshot);
    t.field("sloMoKillChance", &LocationDamage::sloMoKillChance).range(0, 1)
        .field("sloMoTime", &LocationDamage::sloMoTime).unit("s").atLeast(0);
    t.field("headShotRange", &LocationDamage::headShotRange).unit("m").atLeast(0);
    t.field("bodyPart", &LocationDamage::bodyPart).field("specialAttack", &LocationDamage::specialAttack);
    t.op("KillSHOT", &LocationDamage::KillSHOT);
}

void LocationDamage::OnEnable() {
    myTransform = &gameObject();
    headShotState = false;
    thisRigidBody = GetComponent<Rigidbody>();
}

// The raised multiplier also scales the player's close shots, which are applied at once: 30 damage
// from 10 m becomes 3,000.
void LocationDamage::armSpecialAttack() {
    specialAttack = true;
    sloMoKillChance = 1.0f;
    bodyPart = BodyPart::Head;
    damageMultiplier = 100.0f;
}

void LocationDamage::Start() { _gM = runtime().Find("GameManager"); }

// Gives nullptr both when no NPC is set and when its damage behaviour is of another type, so
// callers test one result for both.
CharacterDamage* LocationDamage::characterDamage() const {
    NpcController* ai = AIComponent.get();
    return ai ? dynamic_cast<CharacterDamage*>(ai->characterDamage.get()) : nullptr;
}

void LocationDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                                 bool isExplosion) {
    if (!characterDamage()) {
        runtime().log().Log(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, please set reference in inspector.");
        return;
    }
    if (specialAttack) {
        temp_damage = damage;
        temp_attackDir = attackDir;
        temp_attackerPos = attackerPos;
        temp_attacker = attacker ? &attacker->gameObject() : nullptr;
        temp_isPlayer = isPlayer;
        temp_isExplosion = isExplosion;
        // Strictly farther: a hit from exactly 15 m is applied at once. The shot is stored before
        // this test because KillSHOT runs later, when these arguments are gone.
        if (distance(transform().position(), attackerPos) > kBulletCamDistance) {
            GameObject* gm = _gM.get();
            BulletCamShot* cam = gm ? gm->GetComponent<BulletCamShot>() : nullptr;
            if (cam) {
                // The bullet camera applies the shot when its bullet arrives (KillSHOT).
                cam->startBulletCam(&transform(), AIComponent.get());
                return;
            }
            // A game manager without a bullet camera cannot fly the shot: apply it now, as
            // when there is no game manager at all.
        }
    }
    executeApplyDamage(damage, attackDir, attackerPos, attacker, isPlayer, isExplosion);
}

void LocationDamage::executeApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                                        bool isPlayer, bool isExplosion) {
    CharacterDamage* cd = characterDamage();
    if (!cd) return;
    Rigidbody* body = thisRigidBody.get();
    if (!isPlayer) {
        // Blasts and other sources hurt every part alike and never count as head shots.
        cd->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, body, damageForce);
        return;
    }
    if (bodyPart == BodyPart::Head && !headShot.empty()) runtime().log().Log("Head Shot Done!");
    // The damage call can end with this part destroyed, so a reference is taken first and no
    // member is touched afterwards unless it still resolves.
    Ref<LocationDamage> self(this);
    cd->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, body,
                    damageForce);
    if (!self) return;
    // Head-shot effects for a close kill; a far one was a bullet-camera shot with its own show.
    GameObject* me = myTransform.get();
    if (headShot.empty() || headShotState || !me || isExplosion) return;
    // Looked up again because the damage call may have removed the NPC or its damage behaviour.
    // Hit points above zero mean the shot did not kill.
    cd = characterDamage();
    if (!cd || cd->hitPoints > 0) return;
    if (!(distance(me->transform().position(), attackerPos) < headShotRange)) return;
    PositionalSound::Play(runtime(), headShot, me->transform().position(), 0.6f, 0.0f, 1.0f, 1.0f, 500.0f);
    runtime().audio().duckFor(kHeadShotDuck);
    // The roll wins when it does not exceed the chance: at 0.25 a roll of 0.2 starts bullet time
    // and 0.3 does not.
    if (sloMoKillChance >= runtime().random().value())
        if (NpcController* ai = AIComponent.get())
            if (PlayerController* p = ai->playerController()) p->BulletTime(sloMoTime);
    // Later hits on the dead body would pass the same tests; this flag stops the effects from
    // repeating until the part is enabled again.
    headShotState = true;
}

void LocationDamage::KillSHOT() {
    // The shooter may have gone while the bullet flew, in which case the hit is applied without
    // one. Passing the shot as the player's lets the multiplier count: 500 x 100 = 50,000 on an
    // armed part.
    GameObject* attacker = temp_attacker.get();
    // The held damage is not used: the bullet camera's shot always kills outright.
    executeApplyDamage(kKillShotDamage, temp_attackDir, temp_attackerPos, attacker ? &attacker->transform() : nullptr,
                       true, temp_isExplosion);
    runtime().time().setTimeScale(1, "kill shot");
}

void LocationDamage::OnCollisionEnter(const Collision& c) {
    NpcController* ai = AIComponent.get();
    // An enabled controller counts as living and a disabled one as dead. Only this pair of
    // colliders is ignored, so other parts of the two bodies each settle it at their own first
    // contact.
    if (!ai || !ai->enabled() || !c.collider || !c.gameObject) return;
    auto* other = c.gameObject->GetComponent<LocationDamage>();
    if (!other) return;
    NpcController* otherAi = other->AIComponent.get();
    if (!otherAi || otherAi->enabled()) return;
    // A living NPC walks through the bodies of dead ones instead of tripping over them.
    if (auto* mine = GetComponent<Collider>()) Physics::IgnoreCollision(*c.collider, *mine);
}

}  // namespace scope
