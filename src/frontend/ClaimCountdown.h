#pragma once
// The countdown both timed rewards show: the next-claim moment and a bar whose fill is the
// remaining time over one day. The bar, not the clock, decides when a claim opens while the
// screen stays open: it loses (frame game time) / 86 400 every frame and is worked out again
// from the stored moment each time the behaviour starts.
#include <chrono>

#include "frontend/ClaimTimer.h"
#include "platform/Runtime.h"
#include "platform/ui/Image.h"

namespace scope {

class ClaimCountdown : public Behaviour {
    SCOPE_COMPONENT(ClaimCountdown, Behaviour)
public:
    using Clock = NextClaimMoment::Clock;
    // Bar fraction per second: 1 / 86 400 as the single-precision constant the bar uses.
    static constexpr float kPerSecond = 1.1574074e-5f;

    static void describe(TypeBuilder<ClaimCountdown>& t);

    Clock::time_point next() const { return dateFixed.next(); }
    Clock::duration remaining() const { return remainingTime; }
    float barFill() const;

protected:
    // The stored moment, or now + `fresh` written to the store when there is none.
    void loadMoment(Clock::duration fresh);
    // Moves the moment to now + one day, writes it and fills the bar again.
    void restartForADay();
    // currentTime, remainingTime, timeRemaining and the bar from dateFixed and now.
    void recomputeBar();
    // One frame of the bar; false when it was already empty (nothing changed).
    bool tickBar();

    Ref<Image> myImage;  // the countdown bar
    ClaimTimer dateFixed;
    Clock::time_point currentTime;
    Clock::duration remainingTime{};
    float timeRemaining = 0;  // seconds

private:
    float fill_ = 0;  // kept here too, so the countdown runs without a bar in the scene
    void setFill(float f);
};

}  // namespace scope
