/*
 * Wears down an object's hit points and, once they are gone, takes it out of play in two stages.
 * ApplyDamage sets off the burst and sound, hides the object and starts DetectBroken; that routine
 * then releases what is attached and destroys the object when its particles are gone. The object
 * has to outlive the break because the particles, the sound and the routine all belong to it.
 */
#include "combat/BreakableCoin.h"

#include <cmath>
#include <vector>

#include "kit/ArrowProjectile.h"
#include "kit/DecalFader.h"
#include "kit/ObjectPool.h"
#include "platform/colliders/BoxCollider.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"

namespace scope {
SCOPE_REGISTER(BreakableCoin);

void BreakableCoin::Start() {
    myTransform = &gameObject();
    breakParticles = GetComponent<ParticleSystem>();
}

void BreakableCoin::ApplyDamage(float damage) {
    hitPoints -= damage;
    // The broken test keeps later hits from repeating the burst and starting a second clean-up
    // routine.
    if (hitPoints > 0 || broken) return;
    if (ParticleSystem* ps = breakParticles.get())
        ps->Emit(static_cast<int>(std::nearbyint(ps->emissionRate)));  // halves go to the even neighbour
    if (auto* src = GetComponent<AudioSource>()) {
        float scale = runtime().time().timeScale();
        // The pitch follows the time scale, so the sound deepens in slow motion: at 0.5 it is
        // drawn between 0.475 and 0.5.
        src->pitch = runtime().random().Range(0.95f * scale, scale);
        src->Play();
    }
    GameObject* me = myTransform ? myTransform.get() : &gameObject();
    if (auto* r = me->GetComponent<MeshRenderer>()) r->setEnabled(false);
    if (auto* box = me->GetComponent<BoxCollider>()) box->setEnabled(false);
    broken = true;
    StartRoutine(DetectBroken());
}

Routine BreakableCoin::DetectBroken() {
    for (;;) {
        if (broken) {
            // Bullet holes go back to the pool, hidden; stuck arrows fall as loose objects.
            std::vector<DecalFader*> decals;
            // Gathered anew on each pass, so that whatever attached itself since the last check is
            // released too.
            gameObject().GetComponentsInChildren(decals, true);
            ObjectPool* pool = ObjectPool::instance.get();
            for (DecalFader* d : decals) {
                if (GameObject* holder = d->parent()) {
                    if (pool) holder->transform().SetParent(&pool->transform(), true);
                    holder->SetActive(false);
                }
                d->gameObject().SetActive(false);
            }
            std::vector<ArrowProjectile*> arrows;
            gameObject().GetComponentsInChildren(arrows, true);
            for (ArrowProjectile* a : arrows) a->Loosen();
            if (ParticleSystem* ps = breakParticles.get(); ps && ps->particleCount() == 0) {
                runtime().Destroy(&gameObject());
                co_return;
            }
        }
        co_await wait(kCheckInterval);
    }
}

}  // namespace scope
