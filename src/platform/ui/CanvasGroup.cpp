/*
 * Registers the CanvasGroup component, whose data is defined in its header.
 */
#include "platform/ui/CanvasGroup.h"

namespace scope {
SCOPE_REGISTER(CanvasGroup);
}
