#pragma once
// The commands that reach a running game from outside it: scenario-script lines, the autoplay
// bot's steps, and the desktop's taps written as the command that does the same (`press`,
// `slide`, `ad-close`). A run's recording is a journal; it is one of the runtime's systems, so
// whoever runs a command finds it with of().
#include <string>

#include "app/script/ScriptRunner.h"
#include "platform/RuntimeSystem.h"

namespace scope {

class CommandJournal : public RuntimeSystem {
public:
    // Before the command runs, and after it (`failure` is its message when it failed).
    virtual void commandStarting(const ScriptLine& line, ScriptReplay replay, const std::string& label) = 0;
    virtual void commandEnded(const ScriptLine& line, ScriptReplay replay, const std::string* failure) = 0;

    static CommandJournal* of(Runtime& rt) { return rt.system<CommandJournal>(); }
    // A command the desktop carried out itself (it has already run and cannot fail).
    static void note(Runtime& rt, std::vector<std::string> args);
};

}  // namespace scope
