#include "world/TriggerAndRun.h"

namespace scope {
SCOPE_REGISTER(TriggerAndRun);
}  // namespace scope
