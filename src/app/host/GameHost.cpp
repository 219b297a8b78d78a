#include "app/host/GameHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/MemorySettings.h"
#include "platform/SystemRegistry.h"
#include "platform/sqlite/SqliteSettings.h"

namespace scope {

std::filesystem::path GameHost::defaultProfileDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "scopeline";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/scopeline";
    return std::filesystem::current_path() / "profile";
}

std::chrono::system_clock::time_point HostOptions::defaultClockStart() {
    // Monday 5 January 2026, 09:00 UTC: far from any change to or from summer time.
    return *DeviceClock::parse("2026-01-05T09:00:00Z");
}

GameHost::GameHost(HostOptions options) : options_(std::move(options)) {
    if (options_.profileDir.empty()) options_.profileDir = defaultProfileDir();
    // The store opens before the runtime and its log exist: what it says meanwhile is held
    // and written to the log once it is open. From then on every line goes to the log when
    // it happens, and to standard error too, since it tells the player that progress may
    // not be saved.
    storeLines_ = std::make_shared<StoreLines>();
    StoredSettings::LogFn sink = [lines = storeLines_](const std::string& l) {
        if (!lines->log) {
            lines->held.push_back(l);
            return;
        }
        lines->log->Log(l);
        if (!lines->echoed) std::fprintf(stderr, "%s\n", l.c_str());
    };
    std::unique_ptr<StoredSettings> store;
    if (options_.memoryStore) {
        store = std::make_unique<MemorySettings>();
        store->setLog(std::move(sink));
    } else {
        store = std::make_unique<SqliteSettings>(options_.profileDir / "settings.db", std::move(sink));
    }
    rt_ = std::make_unique<Runtime>(Runtime::Config{options_.dataDir, options_.seed, options_.profileDir / "cache", options_.sway},
                                    std::move(store));
    rt_->log().setEcho(options_.echoLog);
    if (options_.followWallClock) rt_->platform().clock.follow(std::chrono::system_clock::now());
    else rt_->platform().clock.simulate(options_.clockStart);
    auto logFile = options_.logFile.empty() ? options_.profileDir / "debug.log" : options_.logFile;
    if (!rt_->log().openFile(logFile)) rt_->log().Log("Cannot open the log file " + logFile.string());
    storeLines_->log = &rt_->log();
    storeLines_->echoed = options_.echoLog;
    for (auto& l : storeLines_->held) {
        rt_->log().Log(l);
        if (!storeLines_->echoed) std::fprintf(stderr, "%s\n", l.c_str());
    }
    storeLines_->held.clear();
    SystemRegistry::installAll(*rt_, {options_.profileDir, options_.memoryStore, options_.runId, options_.launch});
}

GameHost::~GameHost() {
    // The last commit happens while the log can still take what it says; the store outlives
    // the runtime's log by a moment, and says nothing more to it.
    rt_->settings().commit();
    storeLines_->log = nullptr;
    storeLines_->echoed = false;
    rt_.reset();
    for (auto& l : storeLines_->held) std::fprintf(stderr, "%s\n", l.c_str());
}

void GameHost::frame(float unscaledSeconds) {
    if (unscaledSeconds != fixedStep() && std::isfinite(unscaledSeconds))
        unscaledSeconds = static_cast<float>(std::round(static_cast<double>(unscaledSeconds) * 1e6) / 1e6);
    DeviceClock& clock = rt_->platform().clock;
    clock.advance(unscaledSeconds);
    const auto resync = clock.resync(std::chrono::system_clock::now());
    if (watcher_) watcher_->frameStarting(unscaledSeconds, resync);
    rt_->frame(unscaledSeconds);
    if (watcher_) watcher_->frameEnded();
}

bool GameHost::boot(const std::string& startScene, std::string& error) {
    try {
        rt_->loadBuildList();
        std::string name = startScene.empty() ? rt_->startSceneName() : startScene;
        if (name.empty()) {
            error = "the build list names no start scene";
            return false;
        }
        rt_->loadSceneNow(name);
    } catch (const SceneError& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        // The loader turns bad data into SceneError; anything else is still a failed boot
        // with a message, never an abort.
        error = std::string("cannot load the game data: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace scope
