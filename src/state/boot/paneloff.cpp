/*
 * Each enable starts a timed routine that deactivates the panel's own object.
 */
#include "state/boot/paneloff.h"

namespace scope {
SCOPE_REGISTER(paneloff);

void paneloff::OnEnable() { StartRoutine(hideLater()); }

Routine paneloff::hideLater() {
    co_await wait(kShowSeconds);
    gameObject().SetActive(false);
}

}  // namespace scope
