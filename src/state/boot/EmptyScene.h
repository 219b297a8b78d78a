#pragma once
// The start-up loading screen's delay: on its first frame it tells its subscribers (the ad
// manager flips the banner advert) and, 4 s of game time later, loads the main menu.
#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class EmptyScene : public Behaviour {
    SCOPE_COMPONENT(EmptyScene, Behaviour)
public:
    static constexpr double kDelaySeconds = 4.0;  // game seconds before "MainMenu" loads

    // Called on the screen's first frame, before the wait starts.
    static inline Signal<Runtime&> firstFrame;

    void Start() override;

private:
    Routine loadMenu();
};

}  // namespace scope
