#pragma once
// Device services the game asks for: orientation, URLs, quitting, network reachability and the
// local device clock. Headless runs record what was asked; the desktop installs handlers.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/DeviceClock.h"

namespace scope {

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait, PortraitUpsideDown, AutoRotation };

class PlatformServices {
public:
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;

    // Opening a URL never goes through a shell: the desktop hands it to the system's URL
    // opener as one argument.
    void OpenURL(const std::string& url) {
        openedUrls.push_back(url);
        if (urlOpener) urlOpener(url);
    }
    std::vector<std::string> openedUrls;
    std::function<void(const std::string&)> urlOpener;

    void Quit() { quitRequested = true; }
    bool quitRequested = false;

    // Reachability as the device reports it; scripts switch it off to play offline.
    bool networkReachable = true;

    // The device date-time (see DeviceClock). Every read in game code goes through here.
    // Tests and scripts move it forward with `advanceClock`.
    std::chrono::system_clock::time_point now() const { return clock.now(); }
    void advanceClock(std::chrono::seconds by) { clock.jump(by); }
    DeviceClock clock;
};

}  // namespace scope
