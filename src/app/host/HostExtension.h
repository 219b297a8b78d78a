#pragma once
// Systems that modules plug into every game host (physics, navigation, adverts, analytics).
// A module registers a factory once at start-up; each host calls every factory when built.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RuntimeSystem.h"

namespace scope {

class GameHost;

struct HostExtension {
    std::string name;
    int order = 0;  // lower is installed (and polled) first
    std::function<std::unique_ptr<RuntimeSystem>(GameHost&)> create;

    static void add(HostExtension e);
    static const std::vector<HostExtension>& all();
};

}  // namespace scope
