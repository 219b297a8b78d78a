/*
 * Registers the Animator type; its methods are defined in the header.
 */
#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(Animator);
}
