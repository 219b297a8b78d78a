/*
 * Raises the animator's "Fear" bool once, and does nothing on an object without an animator.
 */
#include "world/TerifiedMove.h"

#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(TerifiedMove);

void TerifiedMove::Start() {
    if (auto* animator = GetComponent<Animator>()) animator->SetBool("Fear", true);
}

}  // namespace scope
