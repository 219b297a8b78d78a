/*
 * Registers the UIRect component, whose layout code is in its header.
 */
#include "platform/ui/UIRect.h"

namespace scope {
SCOPE_REGISTER(UIRect);
}
