#pragma once
// Systems that modules plug into every game host (physics, navigation, adverts, analytics).
// A module registers a factory once at start-up; each host calls every factory when built.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/RuntimeSystem.h"

namespace scope {

class GameHost;

struct HostExtension {
    std::string name;
    int order = 0;  // lower is installed (and polled) first
    std::function<std::unique_ptr<RuntimeSystem>(GameHost&)> create;

    static void add(HostExtension e);
    static const std::vector<HostExtension>& all();

    // Registers T (constructed from the host's runtime) for every host.
    template <class T>
    static bool addSystem(std::string name, int order);

    // For runtimes built without a host (tests, tools): the runtime's T, or a new one added to
    // it and kept for the rest of the process (`created` tells which). A runtime built later
    // at the same address replaces the old entry.
    template <class T>
    static T& installOn(Runtime& rt, bool& created) {
        created = false;
        if (T* s = rt.system<T>()) return *s;
        static std::map<const Runtime*, std::unique_ptr<T>> installed;
        auto& slot = installed[&rt];
        slot = std::make_unique<T>(rt);
        rt.addSystem(slot.get());
        created = true;
        return *slot;
    }
};

}  // namespace scope
