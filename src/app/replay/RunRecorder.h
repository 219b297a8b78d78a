#pragma once
// Records a run into the profile's `replays/` folder as it is played (docs/replays.md): the
// seed, the data version, the stored settings at the start, the frame times that were not the
// fixed step, every command that reached the game (script lines, the autoplay bot's steps,
// the desktop's taps and slider moves, advert closes, clock jumps), the input of each frame,
// the device clock's corrections, scene changes and a state hash every 60th frame.
//
// Old recordings are pruned when a new one starts: the newest kRecordingsKept, and no more
// than kBytesKept together. A run that ends in a failed script, or crashes, leaves a copy
// next to its debug log.
//
// What a start costs the game is only the file's making and its first line. The data
// version (every data file read on a first launch) and the pruning are done on a thread of
// their own while the game boots; the first line holds a placeholder of the version's width
// (replay::kDataPending) that the thread writes over when it is done.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/CommandJournal.h"
#include "platform/Input.h"

namespace scope {

class RunRecorder final : public CommandJournal, public FrameWatcher {
public:
    static constexpr size_t kRecordingsKept = 20;
    static constexpr uintmax_t kBytesKept = 50ull << 20;

    struct Options {
        std::filesystem::path folder;   // default: <profile>/replays
        std::filesystem::path logFile;  // the run's debug log (default: <profile>/debug.log)
        std::string startScene;         // as asked for on the command line
        std::string mode = "headless";  // or "desktop", "autoplay"
    };

    // Starts recording the host's run (before it boots); the runtime owns the recorder.
    // Returns nullptr, with a line in the debug log, when the file cannot be written.
    static RunRecorder* start(GameHost& host, Options options);
    ~RunRecorder() override;

    // The run is over: writes the end line (exit code, frames, stored settings) and, for a
    // failed run, copies the recording next to the debug log. Later frames are not recorded.
    void finish(int exitCode);
    const std::filesystem::path& file() const { return file_; }
    // Where a failed or crashed run's copy goes: <log folder>/<log name>.failed.replay, .crash.replay.
    std::filesystem::path failureCopy(const char* what) const;

    void commandStarting(const ScriptLine& line, ScriptReplay replay, const std::string& label) override;
    void commandEnded(const ScriptLine& line, ScriptReplay replay, const std::string* failure) override;
    void frameStarting(float unscaledSeconds, std::chrono::system_clock::duration clockResync) override;
    void frameEnded() override;

    RunRecorder(GameHost& host, Options options);  // use start()

private:
    void line(const std::string& text);
    void flushDurations();
    void flushDrags();
    void recordInput(uint64_t frame);
    void flushFile();
    void startLaunchWork(size_t dataAt);
    void waitForLaunchWork();
    static void pruneOld(const std::filesystem::path& folder, const std::filesystem::path& keep);

    GameHost& host_;
    Options options_;
    std::filesystem::path file_;
    int fd_ = -1;
    std::thread launchWork_;  // the data version and the pruning
    std::string buffer_;
    std::vector<std::string> pending_;  // command lines waiting for the frame that follows them
    std::string pendingLabel_;
    std::vector<long long> durations_;  // microseconds of frames since durationsFrom_
    uint64_t durationsFrom_ = 0;
    Input::Fed lastInput_;
    // A finger held down from frame to frame goes in runs of its moves (see docs/replays.md).
    std::optional<Touch> lastTouch_;
    std::vector<std::pair<float, float>> drags_;
    uint64_t dragsFrom_ = 0;
    std::string lastScene_;
    replay::StateHasher hasher_;
    uint64_t hashedLoads_ = ~0ull;  // the scene loads when the last full hash was taken
    bool finished_ = false;
    uint64_t framesSinceFlush_ = 0;
};

}  // namespace scope
