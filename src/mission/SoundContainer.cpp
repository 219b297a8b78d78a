#include "mission/SoundContainer.h"

namespace scope {
SCOPE_REGISTER(SoundContainer);
}  // namespace scope
