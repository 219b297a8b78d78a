/*
 * Turns one mission's figures into a single line of report text, with line() taking the wording of
 * the outcome from outcomeName().
 */
#include "app/autoplay/MissionReport.h"

#include <cstdio>

namespace scope {

const char* MissionReport::outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Success: return "success";
        case Outcome::Failed: return "failed";
        case Outcome::TimedOut: return "timed out";
        case Outcome::Error: return "error";
    }
    return "error";
}

std::string MissionReport::line() const {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", gameSeconds);
    // to_string already writes the minus of a loss, so only zero and gains get a plus here: 350
    // reads "+350", -20 stays "-20".
    std::string s = mission.label() + ": " + outcomeName(outcome) + " in " + time + " s, " +
                    (coins >= 0 ? "+" : "") + std::to_string(coins) + " coins, " + std::to_string(shots) + " shots, " +
                    std::to_string(hits) + " hits, " + std::to_string(headShots) + " head, " +
                    std::to_string(damageTaken) + " hp lost";
    if (!detail.empty()) s += " - " + detail;
    return s;
}

}  // namespace scope
