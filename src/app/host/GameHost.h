#pragma once
// A game put together: the runtime with its stored settings in the profile folder, the debug
// log file, every plug-in system, and the boot into the start scene. The headless runner,
// the desktop front end and the tests all start the game through it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

struct HostOptions {
    std::filesystem::path dataDir;     // holds build.json and scenes/
    std::filesystem::path profileDir;  // stored settings, logs, analytics, cache/
    std::filesystem::path logFile;     // default: <profile>/debug.log
    uint64_t seed = 1;
    bool memoryStore = false;  // keep stored settings in memory only (tools)
    bool echoLog = false;      // copy debug-log lines to standard error
};

class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();

    // Reads the build list and loads `startScene` (the build's start scene when empty).
    // Returns false with `error` naming what was wrong.
    bool boot(const std::string& startScene, std::string& error);
    void frame(float unscaledSeconds) { rt_->frame(unscaledSeconds); }

    Runtime& runtime() { return *rt_; }
    const HostOptions& options() const { return options_; }
    template <class T> T* system() const { return rt_->system<T>(); }

    // The profile folder when none is given: $XDG_DATA_HOME/scopeline, else
    // ~/.local/share/scopeline.
    static std::filesystem::path defaultProfileDir();

private:
    // Lines from the stored settings, held until the debug log is open.
    struct StoreLines {
        DebugLog* log = nullptr;
        bool echoed = false;  // the log copies its lines to standard error already
        std::vector<std::string> held;
    };

    HostOptions options_;
    std::shared_ptr<StoreLines> storeLines_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace scope
