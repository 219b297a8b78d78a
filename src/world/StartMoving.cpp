/*
 * Uses the object's own animator or else a child's; with neither, nothing happens.
 */
#include "world/StartMoving.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(StartMoving);

void StartMoving::Start() {
    if (Animator* animator = world::poseAnimator(*this)) animator->SetBool("walk", true);
}

}  // namespace scope
