#pragma once
// Puts an NPC into its fearful pose when the level starts (the same parameter as FearMove): on
// its first frame, sets the bool "Fear" of the animator on its own object.
#include "platform/Runtime.h"

namespace scope {

class TerifiedMove : public Behaviour {
    SCOPE_COMPONENT(TerifiedMove, Behaviour)
public:
    void Start() override;
};

}  // namespace scope
