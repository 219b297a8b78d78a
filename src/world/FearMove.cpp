/*
 * Sets a single animator flag once, and does nothing without an animator.
 */
#include "world/FearMove.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(FearMove);

void FearMove::Start() {
    if (Animator* animator = world::poseAnimator(*this)) animator->SetBool("Fear", true);
}

}  // namespace scope
