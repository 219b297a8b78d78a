/*
 * Registers the marker and exposes its flag, icon and colour as named fields.
 */
#include "kit/MapMarker.h"

namespace scope {
SCOPE_REGISTER(MapMarker);

void MapMarker::describe(TypeBuilder<MapMarker>& t) {
    t.field("active", &MapMarker::active).field("icon", &MapMarker::icon).field("color", &MapMarker::color);
}

}  // namespace scope
