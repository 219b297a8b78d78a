#pragma once
// A trigger began or stopped overlapping another collider during the last step. One event per
// pair per edge: the caller delivers it to both sides. Ids may already be stale when the exit
// was caused by removing a collider, so the user values are carried along.
#include <cstdint>

#include "platform/physics/ColliderId.h"

namespace scope {

struct TriggerEvent {
    enum class Phase { Enter, Exit };
    Phase phase = Phase::Enter;
    ColliderId trigger;
    ColliderId other;  // may itself be a trigger
    uint64_t triggerUserData = 0;
    uint64_t otherUserData = 0;
};

}  // namespace scope
