/*
 * Registers the Image component, whose data is defined in its header.
 */
#include "platform/ui/Image.h"

namespace scope {
SCOPE_REGISTER(Image);
}
