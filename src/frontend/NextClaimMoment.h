#pragma once
// The next moment a timed reward may be claimed, kept in the stored settings as six integer
// keys of local device time ("year", "month", "day", "hour", "minute", "second", always written
// together and in that order). The daily calendar and the free-coin cool-down share it, so a
// claim of either moves the other's next moment too. Fractions of a second are not kept.
// The UTC offset of the moment is kept beside them ("utcoffset"), so that a moment in the
// hour that repeats when summer time ends comes back as the same instant.
#include <chrono>
#include <optional>
#include <string>

#include "platform/StoredSettings.h"

namespace scope {

class NextClaimMoment {
public:
    using Clock = std::chrono::system_clock;

    // Writes the moment (local time) under the six keys, "year" first, then its UTC offset.
    static void write(StoredSettings& store, Clock::time_point moment);
    // The stored moment; nullopt when "year" is absent (only "year" decides; other absent
    // keys read as 0). A stored key that is not an integer or lies outside its range (month
    // 1 to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59, a year the clock can
    // count: 1679 to 2261) makes the moment unset too, and the store's log names the key.
    static std::optional<Clock::time_point> read(const StoredSettings& store);

    // The countdown text of a remaining time: its hours component (0 to 23, the whole days
    // dropped), minutes and seconds as plain decimal numbers joined by " : ", for example
    // "5 : 7 : 30". Fractions of a second are cut off; a negative span shows negative parts.
    static std::string countdownText(Clock::duration remaining);
    // moment - now, held to about 200 years either way: a stored moment centuries away from
    // now would overflow the clock's 64-bit nanoseconds.
    static Clock::duration until(Clock::time_point moment, Clock::time_point now);
};

}  // namespace scope
