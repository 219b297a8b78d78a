#pragma once
// Runtime systems that modules plug into every game (physics, navigation, device services).
// A module registers a factory once, from a static initialiser in its own .cpp; whoever builds
// a game (the game host) installs them all on its runtime. The registry lives down here so
// the modules that register need nothing from the layers above them.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/RuntimeSystem.h"

namespace scope {

// What a factory may know of the game being built.
struct SystemSetup {
    std::filesystem::path profileDir;  // where the game keeps its files
    bool memoryOnly = false;           // keep everything in memory (tools and tests)
    // Which launch this is, for the analytics lines: empty and 0 mean a new launch (an id
    // drawn from the seed when the clock is simulated, a random one otherwise, and the
    // profile's next launch number). A replay passes the recorded ones.
    std::string runId;
    uint64_t launch = 0;
};

struct SystemFactory {
    std::string name;
    int order = 0;  // lower is installed (and so called at each frame step) first
    std::function<std::unique_ptr<RuntimeSystem>(Runtime&, const SystemSetup&)> create;
};

class SystemRegistry {
public:
    static void add(SystemFactory f);
    static const std::vector<SystemFactory>& all();

    // Registers T, built from the runtime alone.
    template <class T>
    static bool add(std::string name, int order) {
        add({std::move(name), order,
             [](Runtime& rt, const SystemSetup&) -> std::unique_ptr<RuntimeSystem> { return std::make_unique<T>(rt); }});
        return true;
    }

    // Builds every registered system, in order, and gives each to the runtime.
    static void installAll(Runtime& rt, const SystemSetup& setup);
};

// For runtimes built without a host (tests, tools): the runtime's T, or else a new one built
// from the runtime, given to it, and passed to `adopt` to take in what the scene holds.
template <class T, class Adopt>
T& installSystem(Runtime& rt, Adopt adopt) {
    if (T* s = rt.system<T>()) return *s;
    T& s = rt.addSystem(std::make_unique<T>(rt));
    adopt(s);
    return s;
}

}  // namespace scope
