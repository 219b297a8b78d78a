/*
 * Turns the optional quest and story numbers into a list of missions, plays them in order with one
 * bot on one host, and turns the results into report lines and an exit code. A bad request is
 * reported on the error stream before the bot is built, so no mission starts for it.
 */
#include "app/autoplay/AutoplayProgram.h"

#include <cmath>
#include <iostream>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/FrontEnd.h"
#include "app/host/GameHost.h"

namespace scope {

namespace {

// The constant exists so that its initialiser runs, which hands the front end its callback during
// static initialisation.
const bool registered = [] {
    FrontEnd::provideAutoplay([](GameHost& host, std::optional<int> quest, std::optional<int> story, float dt) {
        return AutoplayProgram::run(host, quest, story, dt, std::cout, std::cerr);
    });
    return true;
}();

}  // namespace

std::vector<MissionId> AutoplayProgram::missions(std::optional<int> quest, std::optional<int> story,
                                                 std::string& error) {
    if (quest && story) {
        error = "--quest and --story exclude each other";
        return {};
    }
    if (quest) {
        // The message repeats the bounds that valid() checks, so 12 is refused here; change both
        // together.
        if (!MissionId::quest(*quest).valid()) {
            error = "--quest needs a level from 0 to 11, not " + std::to_string(*quest);
            return {};
        }
        return {MissionId::quest(*quest)};
    }
    if (story) {
        if (!MissionId::story(*story).valid()) {
            error = "--story needs a chapter from 0 to 4, not " + std::to_string(*story);
            return {};
        }
        return {MissionId::story(*story)};
    }
    return MissionId::all();
}

int AutoplayProgram::run(GameHost& host, std::optional<int> quest, std::optional<int> story, float frameSeconds,
                         std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<MissionId> list = missions(quest, story, error);
    if (list.empty()) {
        err << "scopeline: " << error << '\n';
        return 2;
    }
    // The negated comparison also catches NaN, which compares false with everything; isfinite then
    // rejects infinity.
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) {
        err << "scopeline: the autoplay bot needs a positive frame time, not " << frameSeconds << " s\n";
        return 2;
    }
    AutoplayBot bot(host.runtime(), frameSeconds, [&host, frameSeconds] { host.frame(frameSeconds); });
    int lost = 0;
    for (const MissionId& m : list) {
        MissionReport r = bot.play(m);
        out << r.line() << std::endl;
        // Failures, time-outs and errors all count as lost, and the remaining missions are still
        // played.
        if (!r.won()) ++lost;
    }
    if (list.size() > 1)
        out << (list.size() - lost) << " of " << list.size() << " missions won" << std::endl;
    return lost == 0 ? 0 : 1;
}

}  // namespace scope
