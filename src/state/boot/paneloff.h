#pragma once
// A panel that hides itself 3 s of game time after each time it is shown.
#include "platform/Runtime.h"

namespace scope {

class paneloff : public Behaviour {
    SCOPE_COMPONENT(paneloff, Behaviour)
public:
    static constexpr double kShowSeconds = 3.0;

    void OnEnable() override;

private:
    Routine hideLater();
};

}  // namespace scope
