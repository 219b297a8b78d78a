/*
 * Sets one animator bool at start; without an animator nothing happens.
 */
#include "world/Fear2.h"

#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(Fear2);

void Fear2::Start() {
    if (auto* animator = GetComponent<Animator>()) animator->SetBool("Terified", true);
}

}  // namespace scope
