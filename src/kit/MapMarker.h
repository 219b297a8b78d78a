#pragma once
// An NPC's marker on the minimap; drawn while active.
#include "platform/Runtime.h"

namespace scope {

class MapMarker : public Behaviour {
    SCOPE_COMPONENT(MapMarker, Behaviour)
public:
    bool active = true;
    SpriteRef icon;
    Color color{1, 0.2f, 0.2f, 1};

    static void describe(TypeBuilder<MapMarker>& t);
};

}  // namespace scope
