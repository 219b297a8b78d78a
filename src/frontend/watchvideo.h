#pragma once
// The in-level skip offer, on the mission controller's object: a rewarded video skips the
// level (the ad manager's reward handler grants it from "skiplvl"); without the video the
// level starts again.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class watchvideo : public Behaviour {
    SCOPE_COMPONENT(watchvideo, Behaviour)
public:
    static void describe(TypeBuilder<watchvideo>& t);

    void Start() override;

    void watchVideo();
    void ifVideoWatched();
    void ifVideoNotWatched();

private:
    std::string levelname;  // the scene loaded when it started
};

}  // namespace scope
