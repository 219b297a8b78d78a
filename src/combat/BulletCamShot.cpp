#include "combat/BulletCamShot.h"

#include <optional>

#include "combat/BulletCamFraming.h"
#include "kit/Impacts.h"
#include "kit/NpcController.h"
#include "mission/level_manager.h"
#include "platform/colliders/RaycastHit.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(BulletCamShot);

namespace {

// The story level whose target goes up in flames instead of bleeding.
constexpr int kExplosionStoryLevel = 3;
// The bullet object is spawned at this local scale.
constexpr Vec3 kBulletScale{0.5f, 0.4f, 0.5f};
// The bullet hole sits this far (metres) off the surface, so it is drawn over it.
constexpr float kDecalLift = 0.02f;

}  // namespace

void BulletCamShot::describe(TypeBuilder<BulletCamShot>& t) {
    t.field("attackPoint", &BulletCamShot::attackPoint).field("bullet", &BulletCamShot::bullet);
    t.field("speed", &BulletCamShot::speed).unit("m/s").atLeast(0).field("bulletMesh", &BulletCamShot::bulletMesh);
    t.field("BloodyHoleDecal", &BulletCamShot::BloodyHoleDecal).field("hitSound", &BulletCamShot::hitSound);
    t.field("hurtSound", &BulletCamShot::hurtSound).field("Explosion_Sound", &BulletCamShot::Explosion_Sound);
    t.field("bloodSplatterParticle", &BulletCamShot::bloodSplatterParticle);
    t.field("Flame", &BulletCamShot::Flame).field("Explosion", &BulletCamShot::Explosion);
}

void BulletCamShot::startBulletCam(Transform* targetPart, NpcController* AIComponent) {
    target = targetPart ? &targetPart->gameObject() : nullptr;
    blast_ = false;
    if (auto* lm = GetComponent<LevelManager>()) lm->hideGUI();
    stopMotionOfTarget(AIComponent);
    if (GameObject* from = attackPoint.get()) {
        GameObject* b = runtime().Instantiate(bullet, from->transform().position(), from->transform().rotation());
        bulletObj = b;
        if (b) {
            b->transform().localScale = kBulletScale;
            auto* mesh = b->GetComponentInChildren<MeshRenderer>(true);
            bulletMesh = mesh ? &mesh->gameObject() : nullptr;
            if (auto* framing = b->GetComponentInChildren<BulletCamFraming>(true); framing && target)
                framing->frameFirst(b->transform().position(), target->transform().position());
        }
    } else {
        runtime().log().Log("attack point not found");
    }
    if (bulletObj) moving = true;
}

void BulletCamShot::stopMotionOfTarget(NpcController* ai) {
    if (!ai) return;
    ai->walkSpeed = 0;
    if (GameObject* model = ai->animatedModel.get())
        if (auto* a = model->GetComponent<Animator>()) a->setEnabled(false);
    // Stopped and disabled agent: the NPC stays where the bullet will find it.
    ai->StopNavigation();
}

void BulletCamShot::Update() {
    if (!moving) return;
    GameObject* b = bulletObj.get();
    if (!b) {
        moving = false;
        return;
    }
    Time& time = runtime().time();
    runtime().audio().duckFor(kDuckAfterFlight);  // the music steps back for the flight and the hit
    GameObject* t = target.get();
    if (t && distance(b->transform().position(), t->transform().position()) < kSlowDistance)
        time.setTimeScale(kSlowTimeScale, "bullet camera");
    if (GameObject* mesh = bulletMesh.get()) {
        Transform& m = mesh->transform();
        m.localRotation = (m.localRotation * Quat::angleAxis(kSpinSpeed * time.deltaTime, -Vec3::forward())).normalized();
    }
    if (!t) return;  // the body part is gone: the bullet waits where it is
    Vec3 from = b->transform().position(), to = t->transform().position();
    Vec3 d = to - from;
    float step = speed * time.deltaTime, left = d.length();
    b->transform().setPosition(left <= step || left < 1e-6f ? to : from + d * (step / left));
}

void BulletCamShot::ApplyHitEffects(const RaycastHit& hit, GameObject* targetObject) {
    if (GameObject* mesh = bulletMesh.get()) mesh->SetActive(false);
    LevelManager* lm = LevelManager::inst.get();
    if (lm && lm->storylevel == kExplosionStoryLevel) {
        // The fireball where the bullet struck, the burn on the ground at the victim's feet
        // (body parts are children of the person's object, which stands on the ground).
        std::optional<Vec3> ground;
        if (GameObject* person = targetObject ? targetObject->parent() : nullptr) ground = person->transform().position();
        ImpactRecord::of(runtime()).reportBlast(runtime(), hit.point, ground);
        blast_ = true;
        if (GameObject* e = Explosion.get()) e->SetActive(true);
        if (GameObject* f = Flame.get()) f->SetActive(true);
        if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(Explosion_Sound);
        return;
    }
    runtime().log().Log("Edr a ra ha");
    ImpactRecord::of(runtime()).report(runtime(), {hit.point, hit.normal, SurfaceKind::Body, targetObject});
    // The hole and the blood go where the ray met the body, not where the bullet object happens
    // to be: its trigger reaches ahead of it, so it is still short of the surface here.
    if (GameObject* hole = runtime().Instantiate(BloodyHoleDecal, hit.point + hit.normal * kDecalLift,
                                                 Quat::lookRotation(hit.normal)))
        if (targetObject) hole->transform().SetParent(&targetObject->transform(), true);
    if (GameObject* blood = runtime().Instantiate(bloodSplatterParticle, hit.point, Quat::identity()))
        if (targetObject) blood->transform().SetParent(&targetObject->transform(), true);
    if (GameObject* b = bulletObj.get())
        if (auto* src = b->GetComponent<AudioSource>()) src->PlayOneShot(hitSound);
    StartRoutine(delayHurtSound());
}

Routine BulletCamShot::delayHurtSound() {
    co_await wait(0.01);
    if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(hurtSound);
}

}  // namespace scope
