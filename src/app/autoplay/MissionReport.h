#pragma once
// What one mission played by the bot came to: the outcome, the game time from the start of
// play to the outcome, the coins earned, and for anything but a win what stood in the way.
#include <string>

#include "app/autoplay/MissionId.h"

namespace scope {

struct MissionReport {
    enum class Outcome {
        Success,   // the success popup opened
        Failed,    // a failure popup opened
        TimedOut,  // neither opened within the bot's budget
        Error,     // the mission could not be set up or played at all
    };

    MissionId mission;
    Outcome outcome = Outcome::Error;
    double gameSeconds = 0;  // game time from the start of play (or the level load) to the outcome
    int coins = 0;           // change of the stored coin balance over the mission
    int shots = 0;           // bullets the bot fired
    int hits = 0;            // of those, the ones that struck an NPC
    int headShots = 0;       // of the hits, the ones that struck a head
    int damageTaken = 0;     // the player's hit points lost to the NPCs' fire
    std::string detail;      // why it failed or timed out; empty on success

    bool won() const { return outcome == Outcome::Success; }
    // One line: "quest 3: success in 41.2 s, +350 coins, 3 shots, 2 hits, 1 head, 12 hp lost",
    // with the detail after a dash when there is one.
    std::string line() const;
    static const char* outcomeName(Outcome o);
};

}  // namespace scope
