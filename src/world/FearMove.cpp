/*
 * Raises an animator flag at start, skipping objects without an animator.
 */
#include "world/FearMove.h"

#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(FearMove);

void FearMove::Start() {
    if (auto* animator = GetComponent<Animator>()) animator->SetBool("Fear", true);
}

}  // namespace scope
