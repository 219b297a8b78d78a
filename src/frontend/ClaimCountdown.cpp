/*
 * Keeps a stored claim moment and a bar that shrinks towards it. Loading or restarting sets the
 * moment and derives the bar from the clock; after that tickBar drains the bar by game time while
 * remainingTime still follows the clock.
 */
#include "frontend/ClaimCountdown.h"

#include <algorithm>

namespace scope {
SCOPE_REGISTER(ClaimCountdown);

void ClaimCountdown::describe(TypeBuilder<ClaimCountdown>& t) { t.field("myImage", &ClaimCountdown::myImage); }

float ClaimCountdown::barFill() const {
    // With an image in the scene its own fill is the value that counts, so a change made to it
    // directly also moves the countdown.
    if (const Image* bar = myImage.get()) return bar->fillAmount;
    return fill_;
}

void ClaimCountdown::setFill(float f) {
    // An image's fill stays within 0..1: a moment 60 hours away shows a full bar.
    fill_ = std::clamp(f, 0.0f, 1.0f);
    if (Image* bar = myImage.get()) bar->fillAmount = fill_;
}

void ClaimCountdown::loadMoment(Clock::duration fresh) {
    StoredSettings& s = runtime().settings();
    if (auto stored = NextClaimMoment::read(s)) {
        dateFixed.set(*stored);
    } else {
        dateFixed.restart(runtime().platform().now(), fresh);
        NextClaimMoment::write(s, dateFixed.next());
    }
    recomputeBar();
}

void ClaimCountdown::restartForADay() {
    dateFixed.restart(runtime().platform().now(), std::chrono::hours(24));
    NextClaimMoment::write(runtime().settings(), dateFixed.next());
    recomputeBar();
}

void ClaimCountdown::recomputeBar() {
    currentTime = runtime().platform().now();
    remainingTime = dateFixed.remaining(currentTime);
    const double hours = std::chrono::duration<double, std::ratio<3600>>(remainingTime).count();
    timeRemaining = static_cast<float>(hours * 3600);
    // 12 hours left is 43,200 s, which gives a fill of about 0.5; a moment already past is
    // negative and clamps to empty.
    setFill(timeRemaining * kPerSecond);
}

bool ClaimCountdown::tickBar() {
    if (barFill() <= 0) return false;
    setFill(barFill() - runtime().time().deltaTime * kPerSecond);
    remainingTime = dateFixed.remaining(runtime().platform().now());
    return true;
}

}  // namespace scope
