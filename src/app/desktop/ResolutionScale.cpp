#include "app/desktop/ResolutionScale.h"

#include <algorithm>
#include <cmath>

namespace scope {

namespace {
// A frame counts as over at 10% past the budget (a display's own timing wobbles by less);
// as having room at 75% of it. Three frames over in a row drop a step; two seconds of room
// climb one, and after a drop the scale holds for five seconds, so a scale that only just
// misses at the step above does not flicker between the two.
constexpr float kOver = 1.1f, kRoom = 0.75f;
constexpr int kDropAfter = 3, kClimbAfter = 120, kHoldAfterDrop = 300;
}  // namespace

void ResolutionScale::fix(float scale) {
    fixed_ = true;
    scale_ = std::isfinite(scale) ? std::clamp(scale, kLowest, 1.0f) : 1.0f;
}

void ResolutionScale::frame(float seconds) {
    if (fixed_ || !(seconds >= 0) || seconds > 1) return;
    if (hold_ > 0) --hold_;
    if (seconds > budget_ * kOver) {
        under_ = 0;
        if (++over_ >= kDropAfter && scale_ > kLowest) {
            scale_ = std::max(kLowest, scale_ - kStep);
            over_ = 0;
            hold_ = kHoldAfterDrop;
        }
        return;
    }
    over_ = 0;
    if (seconds < budget_ * kRoom) {
        if (++under_ >= kClimbAfter && hold_ == 0 && scale_ < 1) {
            scale_ = std::min(1.0f, scale_ + kStep);
            under_ = 0;
        }
    } else {
        under_ = 0;
    }
}

}  // namespace scope
