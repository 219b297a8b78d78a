/*
 * Registers the Text component, whose data is defined in its header.
 */
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(Text);
}
