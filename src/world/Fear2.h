#pragma once
// Puts an NPC into its terrified pose when the level starts: on its first frame, sets the bool
// "Terified" of the animator on its own object.
#include "platform/Runtime.h"

namespace scope {

class Fear2 : public Behaviour {
    SCOPE_COMPONENT(Fear2, Behaviour)
public:
    void Start() override;
};

}  // namespace scope
