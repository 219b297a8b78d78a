/*
 * Uses the object's own animator or else a child's; with neither, nothing happens.
 */
#include "world/TerifiedMove.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(TerifiedMove);

void TerifiedMove::Start() {
    if (Animator* animator = world::poseAnimator(*this)) animator->SetBool("Fear", true);
}

}  // namespace scope
