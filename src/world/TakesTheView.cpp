/*
 * Tells MissionLink the view is taken on enable and released on disable, keeping no state.
 */
#include "world/TakesTheView.h"

#include "world/MissionLink.h"

namespace scope {
SCOPE_REGISTER(TakesTheView);

void TakesTheView::describe(TypeBuilder<TakesTheView>&) {}

void TakesTheView::OnEnable() { MissionLink::viewTaken(true); }
void TakesTheView::OnDisable() { MissionLink::viewTaken(false); }

}  // namespace scope
