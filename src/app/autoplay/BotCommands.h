#pragma once
// The bot's hands: every move it makes on the game goes through the scenario commands (press,
// aim-at, zoom, fire, hold-fire, reload, frames, set-key, load ...), run on a ScriptRunner of
// its own with synthesised script lines, exactly as a script would issue them.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/script/ScriptRunner.h"

namespace scope {

class BotCommands {
public:
    // `step` advances the game by one frame of `frameSeconds` unscaled time.
    BotCommands(Runtime& rt, float frameSeconds, std::function<void()> step);

    // Runs one command (args[0] is its name). False, with `error` naming the command and what
    // went wrong, when the command is unknown, its arguments do not fit its usage, or the
    // game refused it (a button that is not tappable, an aim the look limits block ...).
    bool run(const std::vector<std::string>& args, std::string* error = nullptr);
    // `frames N`; a refusal is impossible for a whole number, so this never fails.
    void frames(int n = 1);

    Runtime& runtime() { return runner_.runtime(); }
    float frameSeconds() const { return runner_.frameSeconds(); }
    int commandsRun() const { return line_; }
    // What commands printed (print) since the bot started.
    std::string printed() const { return out_.str(); }

private:
    ScriptRunner runner_;
    std::ostringstream out_, err_;
    int line_ = 0;
};

}  // namespace scope
