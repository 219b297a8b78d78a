/*
 * Registers the test behaviours, so scene files can name their types.
 */
#include "Probe.h"

namespace scope::test {
SCOPE_REGISTER(Probe);
SCOPE_REGISTER(EarlyProbe);
SCOPE_REGISTER(Counter);
}  // namespace scope::test
