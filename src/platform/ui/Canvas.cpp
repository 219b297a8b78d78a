/*
 * Registers the Canvas component, whose data is defined in its header.
 */
#include "platform/ui/Canvas.h"

namespace scope {
SCOPE_REGISTER(Canvas);
}
