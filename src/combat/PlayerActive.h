#pragma once
// Of a list of alternative objects, one per rifle in the armoury's order, shows only the one
// of the rifle chosen in the armoury (stored "SelectedWeapon").
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class PlayerActive : public Behaviour {
    SCOPE_COMPONENT(PlayerActive, Behaviour)
public:
    std::vector<Ref<GameObject>> players;  // one per rifle index
    int selectedplayer = 0;                // the rifle index read at start

    static void describe(TypeBuilder<PlayerActive>& t) {
        t.field("players", &PlayerActive::players)
            .field("selectedplayer", &PlayerActive::selectedplayer).atLeast(0);
    }

    void Start() override;
};

}  // namespace scope
