/*
 * Registers the sun component with the runtime; its data sits in the header.
 */
#include "platform/media/Light.h"

namespace scope {
SCOPE_REGISTER(Light);
}
