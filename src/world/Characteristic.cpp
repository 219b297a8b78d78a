#include "world/Characteristic.h"

namespace scope {
SCOPE_REGISTER(Characteristic);
}  // namespace scope
