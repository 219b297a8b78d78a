/*
 * Sets the animator's walk bool at start; without an animator it does nothing.
 */
#include "world/StartMoving.h"

#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(StartMoving);

void StartMoving::Start() {
    if (auto* animator = GetComponent<Animator>()) animator->SetBool("walk", true);
}

}  // namespace scope
