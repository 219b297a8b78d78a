#pragma once
// `scopeline --headless --autoplay [--quest N | --story N]`: plays the chosen mission, or all
// twelve level-mode missions and then the five story chapters, one AutoplayBot run each, and
// prints one line per mission. Exit code 0 when every mission played was won, 1 when one was
// not, 2 when the request itself is bad.
#include <iosfwd>
#include <optional>
#include <vector>

#include "app/autoplay/MissionReport.h"

namespace scope {

class GameHost;

class AutoplayProgram {
public:
    // The missions asked for: one quest, one story chapter, or all of them. Empty with `error`
    // set when a number is out of range or both are given.
    static std::vector<MissionId> missions(std::optional<int> quest, std::optional<int> story, std::string& error);
    static int run(GameHost& host, std::optional<int> quest, std::optional<int> story, float frameSeconds,
                   std::ostream& out, std::ostream& err);
};

}  // namespace scope
