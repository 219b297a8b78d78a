#include "combat/Manager.h"

namespace scope {
SCOPE_REGISTER(Manager);
}  // namespace scope
