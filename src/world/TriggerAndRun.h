#pragma once
// Holds a list of level objects for the scene; it has no behaviour.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class TriggerAndRun : public Behaviour {
    SCOPE_COMPONENT(TriggerAndRun, Behaviour)
public:
    std::vector<Ref<GameObject>> lvl3Objects;  // scene-set; nothing uses it

    static void describe(TypeBuilder<TriggerAndRun>& t) { t.field("lvl3Objects", &TriggerAndRun::lvl3Objects); }
};

}  // namespace scope
