#pragma once
// Writes the device's network state to the debug log on its first frame; nothing else
// depends on it.
#include "platform/Runtime.h"

namespace scope {

class checkInternet : public Behaviour {
    SCOPE_COMPONENT(checkInternet, Behaviour)
public:
    void Start() override;
};

}  // namespace scope
