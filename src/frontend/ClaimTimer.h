#pragma once
// When a timed reward opens next, by the device clock. Every timed reward of the main menu
// (the daily calendar, the free-coin cool-down and the in-run coin gift) keeps one: a claim
// restarts it, and the screen shows what remains.
#include <chrono>

#include "frontend/NextClaimMoment.h"

namespace scope {

class ClaimTimer {
public:
    using Clock = NextClaimMoment::Clock;

    void restart(Clock::time_point now, Clock::duration wait) { next_ = now + wait; }
    void set(Clock::time_point moment) { next_ = moment; }
    Clock::time_point next() const { return next_; }
    // Time left (negative once the moment has passed), held to about 200 years either way.
    Clock::duration remaining(Clock::time_point now) const { return NextClaimMoment::until(next_, now); }
    bool running(Clock::time_point now) const { return next_ > now; }

private:
    Clock::time_point next_;
};

}  // namespace scope
