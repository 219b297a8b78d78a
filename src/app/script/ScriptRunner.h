#pragma once
// Plays a scenario script against a running game: one command per line, `#` comments,
// arguments with spaces in double quotes. Exit codes: 0 all passed, 1 an expectation failed,
// 2 the script (or a flag) is malformed. Subsystems add their own commands to the table.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class ScriptRunner;

struct ScriptLine {
    int number = 0;
    std::string text;
    std::vector<std::string> args;  // args[0] is the command
};

// An expectation that did not hold (exit 1).
struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A command that cannot be carried out as written (exit 2).
struct ScriptMalformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a replay of a recorded run repeats a command.
enum class ScriptReplay {
    Act,    // run again before the frame it started at: what it does comes before any frame it steps
    Check,  // run again when it ended, to see the same outcome (expectations, print, mark)
    Skip,   // not run again: it only steps frames, or what it does reaches the game as recorded input
};

struct ScriptCommand {
    std::string name;
    int minArgs = 0, maxArgs = 0;  // not counting the command itself; -1 = any
    std::string usage;
    std::function<void(ScriptRunner&, const ScriptLine&)> run;
    ScriptReplay replay = ScriptReplay::Act;
};

class ScriptRunner {
public:
    // `stepFrame` advances the game by one frame of `frameSeconds` unscaled time.
    ScriptRunner(Runtime& rt, float frameSeconds, std::function<void()> stepFrame);

    static void addCommand(ScriptCommand c);
    static const std::map<std::string, ScriptCommand>& commands();
    // Sets how a replay repeats each named (already added) command.
    static void setReplay(ScriptReplay replay, std::initializer_list<const char*> names);

    // Reads a script file; false with `error` set when it is missing, a folder or unreadable.
    static bool readFile(const std::filesystem::path& file, std::string& text, std::string& error);
    // Splits text into lines and checks every command and its argument count.
    // Returns false with `error` set ("FILE:LINE: ...") when malformed.
    bool load(const std::string& text, const std::string& label, std::string& error);
    // Runs the loaded commands; writes `print` output to `out` and failures to `err`.
    int run(std::ostream& out, std::ostream& err);
    // Runs one line (its command must exist); throws what the command throws. The runtime's
    // command journal, if it has one, hears of it.
    void execute(const ScriptLine& line);
    void setOutput(std::ostream& out) { out_ = &out; }
    void setLabel(std::string label) { label_ = std::move(label); }
    // A replay runs recorded lines between frames it steps itself: step() then does nothing
    // and stepUntil() only looks.
    void setReplaying(bool on) { replaying_ = on; }
    bool replaying() const { return replaying_; }
    // The message a failed line reports (what run() writes to `err`).
    std::string failureText(const ScriptLine& line, const std::exception& e) const;

    // ---- for command handlers ----
    Runtime& runtime() { return rt_; }
    std::ostream& out() { return *out_; }
    float frameSeconds() const { return frameSeconds_; }
    void step(int frames = 1);
    // Steps until `done` holds, at most `seconds` of unscaled time; false on time-out.
    bool stepUntil(const std::function<bool()>& done, double seconds);
    [[noreturn]] void fail(const ScriptLine& l, const std::string& expected, const std::string& found) const;
    [[noreturn]] void malformed(const ScriptLine& l, const std::string& why) const;
    GameObject* object(const ScriptLine& l, const std::string& path) const;
    // A finite number within float range ("2", "-0.5", "1e3"); anything else is malformed.
    double number(const ScriptLine& l, const std::string& text) const;
    // A whole number in [min, max]; anything else is malformed, naming the range.
    long long integer(const ScriptLine& l, const std::string& text, long long min, long long max) const;
    // A duration in unscaled or game seconds, 0 to kMaxSeconds.
    double seconds(const ScriptLine& l, const std::string& text) const;
    static constexpr double kMaxSeconds = 1e6;  // 11.6 days of game, well within a frame count
    size_t logMark() const { return logMark_; }
    // Moves the log mark, counts one more mark and runs the mark hooks.
    void setLogMark(size_t m);
    // Mark for subsystems that keep their own event records (analytics).
    uint64_t markSerial() const { return markSerial_; }
    // Such subsystems move their own mark in a hook: called when the script starts and at
    // every later mark.
    static void addMarkHook(std::function<void(ScriptRunner&)> hook);
    const std::string& label() const { return label_; }
    bool quit() const { return rt_.platform().quitRequested; }

private:
    static std::map<std::string, ScriptCommand>& table();
    Runtime& rt_;
    float frameSeconds_;
    std::function<void()> stepFrame_;
    std::vector<ScriptLine> lines_;
    std::string label_;
    std::ostream* out_ = nullptr;
    size_t logMark_ = 0;
    uint64_t markSerial_ = 0;
    bool replaying_ = false;
    friend void registerCoreScriptCommands();
};

// Tokenises one line: whitespace-separated, "double quoted" with \" and \\ escapes.
std::vector<std::string> splitScriptLine(const std::string& line, std::string& error);

}  // namespace scope
