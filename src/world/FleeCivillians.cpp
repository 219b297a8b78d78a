/*
 * Answers a tagged collider by starting each listed civilian's mover and run animation, then
 * deactivates its own object.
 */
#include "world/FleeCivillians.h"

#include "kit/PathMover.h"
#include "platform/colliders/Collider.h"
#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(FleeCivillians);

void FleeCivillians::describe(TypeBuilder<FleeCivillians>& t) {
    t.field("paths", &FleeCivillians::paths).field("Civillains", &FleeCivillians::Civillains);
}

void FleeCivillians::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Flesh")) return;
    for (const Ref<GameObject>& ref : Civillains) {
        GameObject* civilian = ref.get();
        // An empty entry is skipped, so one missing civilian does not hold back the rest.
        if (!civilian) continue;
        if (auto* mover = civilian->GetComponent<PathMover>()) mover->StartMoving();
        if (auto* animator = civilian->GetComponentInChildren<Animator>(true)) animator->SetBool("run", true);
    }
    // Comes last, once the whole crowd has been set off.
    gameObject().SetActive(false);
}

}  // namespace scope
