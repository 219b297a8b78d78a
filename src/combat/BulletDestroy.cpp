#include "combat/BulletDestroy.h"

#include "combat/BulletCamShot.h"
#include "combat/LocationDamage.h"
#include "combat/RotateAround.h"
#include "platform/colliders/CapsuleCollider.h"
#include "platform/colliders/Physics.h"

namespace scope {
SCOPE_REGISTER(BulletDestroy);

void BulletDestroy::Start() {
    if (auto* capsule = GetComponent<CapsuleCollider>()) {
        capsule->height = kCapsuleHeight;
        capsule->radius = kCapsuleRadius;
    }
    bcs = runtime().FindObjectOfType<BulletCamShot>();
}

void BulletDestroy::OnTriggerEnter(Collider& other) {
    Runtime& rt = runtime();
    rt.log().Log("FireOff");
    if (auto* orbit = gameObject().GetComponentInChildren<RotateAround>(true)) orbit->rotate = false;
    // The framing camera jumps to its spot near the target at the first contact.
    GameObject* frame = rt.FindWithTag("BulletCam");
    GameObject* focus = rt.FindWithTag("focus");
    if (GameObject* smoke = rt.FindWithTag("BulletSmoke")) smoke->SetActive(false);
    if (frame && focus) {
        frame->transform().setPosition(focus->transform().position());
        frame->transform().setRotation(focus->transform().rotation());
    }

    GameObject& struck = other.gameObject();
    if (!struck.CompareTag("Flesh") || !effectOnce) return;
    auto* part = struck.GetComponent<LocationDamage>();
    if (!part || (part->bodyPart != LocationDamage::BodyPart::Head && !part->specialAttack)) return;
    effectOnce = false;
    Ref<BulletDestroy> self(this);
    Ref<LocationDamage> partRef(part);
    // The flight ends here; without this the bullet, still near the target until it is
    // removed, would keep putting the game back into slow motion after the kill.
    if (BulletCamShot* cam = bcs.get()) cam->endFlight();
    Vec3 back = -transform().forward();
    if (Physics::Raycast(rt, transform().position(), back, hit, kImpactRayLength))
        if (BulletCamShot* cam = bcs.get()) cam->ApplyHitEffects(hit, &struck);
    if (LocationDamage* p = partRef.get()) p->KillSHOT();
    if (self) StartRoutine(destroyBullet());
}

Routine BulletDestroy::destroyBullet() {
    co_await wait(kRemoveDelay);
    runtime().Destroy(&gameObject());
}

}  // namespace scope
