#pragma once
// Plays a recording (RunRecorder) again: the same stored settings at the start, the same
// seed, device clock and frame times, and every recorded command and input before the frame
// it reached. It checks the run as it goes and stops at the first place it differs from the
// recording: a command that now fails or now holds, another scene, another game state at a
// hashed frame, other stored settings at the end. A different data folder alone is only
// reported: the frame where the run then parts is what matters.
//
// Where the frames are played is the stage's business: headless as fast as they go, or in
// the desktop window, drawn and paced by the wall clock (--speed).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace scope {

class GameHost;
struct HostOptions;

struct ReplayOptions {
    std::filesystem::path file;
    std::filesystem::path dataDir;     // the game's data folder
    std::filesystem::path profileDir;  // where the replay keeps its store, log and analytics
    std::filesystem::path logFile;     // default <profile>/debug.log
    std::optional<long long> untilFrame;
};

// Where a replay's frames are played.
class ReplayStage {
public:
    virtual ~ReplayStage() = default;
    // The game (not booted yet) for the recording's options; nullptr with `error`.
    virtual GameHost* open(const HostOptions& options, std::string& error) = 0;
    // One frame of `seconds`; false when the player has closed the window.
    virtual bool frame(float seconds) = 0;
    // The replay reached its last frame (the desktop's screenshot); false with `error`.
    virtual bool finished(std::string& error) { return true; }
};

class RunReplay {
public:
    // Exit codes: the recorded run's own (0, or 1 for a failed script, reproduced), 2 for a
    // recording that cannot be read, 3 when the replay parts from the recording.
    static constexpr int kDiverged = 3;
    // Headless, on a game host of its own.
    static int run(const ReplayOptions& options, std::ostream& out, std::ostream& err);
    static int run(const ReplayOptions& options, ReplayStage& stage, std::ostream& out, std::ostream& err);

private:
    static int play(const ReplayOptions& options, ReplayStage& stage, std::ostream& out, std::ostream& err);
};

}  // namespace scope
