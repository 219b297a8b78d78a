#pragma once
// Puts an NPC into its fearful pose when the level starts: on its first frame, sets the bool
// "Fear" of the animator on its own object.
#include "platform/Runtime.h"

namespace scope {

class FearMove : public Behaviour {
    SCOPE_COMPONENT(FearMove, Behaviour)
public:
    void Start() override;
};

}  // namespace scope
