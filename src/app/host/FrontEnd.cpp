/*
 * Keeps one callable per optional module and forwards each run to it, returning its result.
 */
#include "app/host/FrontEnd.h"

#include <iostream>

namespace scope {

// The static is built on first use, so a module can register during static initialisation,
// whatever order the source files initialise in.
FrontEnd::DesktopFn& FrontEnd::desktop() {
    static DesktopFn f;
    return f;
}

FrontEnd::AutoplayFn& FrontEnd::autoplay() {
    static AutoplayFn f;
    return f;
}

int FrontEnd::runDesktop(const CommandLine& cl) {
    if (!desktop()) {
        std::cerr << "scopeline: this build has no desktop front end; run with --headless\n";
        return 2;
    }
    return desktop()(cl);
}

int FrontEnd::runAutoplay(GameHost& host, std::optional<int> quest, std::optional<int> story, float dt) {
    if (!autoplay()) {
        std::cerr << "scopeline: this build has no autoplay bot\n";
        return 2;
    }
    return autoplay()(host, quest, story, dt);
}

}  // namespace scope
