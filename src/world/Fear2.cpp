/*
 * Raises one animator flag at the start; without an animator nothing happens.
 */
#include "world/Fear2.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(Fear2);

void Fear2::Start() {
    if (Animator* animator = world::poseAnimator(*this)) animator->SetBool("Terified", true);
}

}  // namespace scope
