/*
 * Runs scenario commands one at a time on a private script runner, checking the name and the
 * argument count before it hands over a synthesised line. The three exception types caught here
 * come back as false with a message.
 */
#include "app/autoplay/BotCommands.h"

#include "app/script/ScriptPath.h"
#include "app/script/ScriptRunner.h"

namespace scope {

BotCommands::BotCommands(Runtime& rt, float frameSeconds, std::function<void()> step)
    : runner_(rt, frameSeconds, std::move(step)) {
    // Running an empty script gives the runner its output stream (commands that print write
    // there) and sets its log mark to now.
    std::string error;
    runner_.load("", "autoplay", error);
    runner_.run(out_, err_);
}

bool BotCommands::run(const std::vector<std::string>& args, std::string* error) {
    // Returns false so that a refusal is a single return statement; a caller that passes no error
    // string loses only the text.
    auto say = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (args.empty()) return say("an empty command");
    const auto& table = ScriptRunner::commands();
    auto it = table.find(args[0]);
    if (it == table.end()) return say("no scenario command \"" + args[0] + "\" in this build");
    const ScriptCommand& c = it->second;
    const int count = static_cast<int>(args.size()) - 1;
    // The count leaves out the command name, and a negative maxArgs means no upper limit.
    if (count < c.minArgs || (c.maxArgs >= 0 && count > c.maxArgs)) return say("usage: " + c.usage);
    ScriptLine line;
    // Numbered only after the checks, so commandsRun() leaves out commands refused before
    // execution.
    line.number = ++line_;
    line.args = args;
    for (const std::string& a : args) line.text += (line.text.empty() ? "" : " ") + a;
    try {
        runner_.execute(line);
    } catch (const ScriptFailure& f) {
        return say(f.what());
    } catch (const ScriptMalformed& m) {
        return say(m.what());
    } catch (const PathError& p) {
        return say(line.text + ": " + p.what());
    }
    return true;
}

void BotCommands::frames(int n) {
    if (n > 0) run({"frames", std::to_string(n)});
}

}  // namespace scope
