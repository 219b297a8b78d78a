#pragma once
// Puts an NPC into its walking pose when the level starts: on its first frame, sets the bool
// "walk" of the animator on its own object.
#include "platform/Runtime.h"

namespace scope {

class StartMoving : public Behaviour {
    SCOPE_COMPONENT(StartMoving, Behaviour)
public:
    void Start() override;
};

}  // namespace scope
