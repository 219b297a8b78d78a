/*
 * Starts a crowd running, using the active state of its own object as the once-only latch. The
 * trigger callback just filters by tag; it and the binding meet in panic, which handles the
 * civilians in list order and then switches the object off. Mover, animator and voice are looked
 * up separately, so a civilian lacking one still gets the others.
 */
#include "world/FleeCivillians.h"

#include "kit/NpcController.h"
#include "kit/PathMover.h"
#include "platform/colliders/Collider.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(FleeCivillians);

void FleeCivillians::describe(TypeBuilder<FleeCivillians>& t) {
    t.field("paths", &FleeCivillians::paths).field("Civillains", &FleeCivillians::Civillains);
    t.field("panicSounds", &FleeCivillians::panicSounds);
    t.op("panic", &FleeCivillians::panic);
}

void FleeCivillians::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Flesh")) return;
    panic();
}

void FleeCivillians::panic() {
    if (!gameObject().activeSelf()) return;  // the crowd was set off already
    size_t cry = 0;
    for (const Ref<GameObject>& ref : Civillains) {
        GameObject* civilian = ref.get();
        if (!civilian) continue;
        auto* mover = civilian->GetComponent<PathMover>();
        // Its controller would otherwise walk it back along its patrol while the mover runs.
        if (auto* npc = civilian->GetComponent<NpcController>(); npc && mover) npc->StopNavigation();
        if (mover) mover->StartMoving();
        if (auto* animator = civilian->GetComponentInChildren<Animator>(true)) animator->SetBool("run", true);
        // cry advances only for civilians with a voice: two sounds and three voices play 0, 1, 0.
        // The empty test keeps the remainder from dividing by zero.
        if (auto* voice = civilian->GetComponent<AudioSource>(); voice && !panicSounds.empty())
            voice->PlayOneShot(panicSounds[cry++ % panicSounds.size()]);
    }
    gameObject().SetActive(false);
}

}  // namespace scope
