#pragma once
// A game put together: the runtime with its stored settings in the profile folder, the debug
// log file, every plug-in system, and the boot into the start scene. The headless runner,
// the desktop front end and the tests all start the game through it.
#include <chrono>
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
    // The device clock: simulated from `clockStart` (headless runs and tests), or following
    // the machine's clock (the desktop).
    bool followWallClock = false;
    std::chrono::system_clock::time_point clockStart = defaultClockStart();

    // The moment a simulated device clock starts at unless told otherwise: a fixed date, so
    // that the same seed and the same inputs give the same run.
    static std::chrono::system_clock::time_point defaultClockStart();

    // Which launch this is, for the analytics lines (see SystemSetup).
    std::string runId;
    uint64_t launch = 0;
    // Frames per second of a fixed step (1/fps s). Any other frame time is rounded to whole
    // microseconds, so that a recording of measured frames repeats them exactly.
    int fps = 60;
    bool sway = false;  // the scope's breathing drift (Runtime::Config::sway)
};

// Told of every frame the host runs (the run's recording).
class FrameWatcher {
public:
    virtual ~FrameWatcher() = default;
    // Before the frame: its unscaled time and the correction a following device clock made.
    virtual void frameStarting(float unscaledSeconds, std::chrono::system_clock::duration clockResync) = 0;
    virtual void frameEnded() = 0;
};

class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();

    // Reads the build list and loads `startScene` (the build's start scene when empty).
    // Returns false with `error` naming what was wrong.
    bool boot(const std::string& startScene, std::string& error);
    // One frame: the device clock moves on with it, then the runtime runs it.
    void frame(float unscaledSeconds);
    // At most one watcher; nullptr removes it. It must outlive the frames it watches.
    void watchFrames(FrameWatcher* w) { watcher_ = w; }
    float fixedStep() const { return 1.0f / static_cast<float>(options_.fps); }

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
    FrameWatcher* watcher_ = nullptr;
};

}  // namespace scope
