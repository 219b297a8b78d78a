#include "platform/TimerWheel.h"

#include <algorithm>
#include <cmath>

namespace scope {

void TimerWheel::add(const Timer& t) {
    if (!withinReach(t.deadline)) {  // also a deadline that is not a number or infinite
        far_.push(t);
        return;
    }
    // A deadline before the cursor (a clock set back) waits in the cursor's slot.
    slot(std::max(slotOf(t.deadline), cursor_)).push_back(t);
    ++count_;
}

void TimerWheel::takeDue(double now, std::vector<Timer>& due) {
    if (std::isnan(now)) return;  // a clock that is not a number has reached no deadline
    const size_t first = due.size();
    // The slot the clock is in (a reading too large for slot numbers counts as the last one).
    const int64_t target = now < kLastSlot / kSlotsPerSecond ? slotOf(now) : static_cast<int64_t>(kLastSlot);
    if (count_ > 0) {
        // Slots the clock has passed hold only due waits; the slot it is in, some of them.
        // (A clock behind the cursor still looks at the cursor's slot.)
        const int64_t last = std::min(std::max(target, cursor_), cursor_ + kSlots - 1);
        for (int64_t s = cursor_; s <= last && count_ > 0; ++s) {
            std::vector<Timer>& waits = slot(s);
            if (waits.empty()) continue;
            if (s < target) {
                due.insert(due.end(), waits.begin(), waits.end());
                count_ -= waits.size();
                waits.clear();
            } else {
                auto keep = std::partition(waits.begin(), waits.end(), [&](const Timer& t) { return t.deadline > now; });
                due.insert(due.end(), keep, waits.end());
                count_ -= static_cast<size_t>(waits.end() - keep);
                waits.erase(keep, waits.end());
            }
        }
    }
    cursor_ = std::max(cursor_, target);
    // Far waits that have come within reach move into their slots (or are due already).
    while (!far_.empty() && (far_.top().deadline <= now || withinReach(far_.top().deadline))) {
        Timer t = far_.top();
        far_.pop();
        if (t.deadline <= now)
            due.push_back(t);
        else
            add(t);
    }
    std::sort(due.begin() + static_cast<std::ptrdiff_t>(first), due.end(),
              [](const Timer& a, const Timer& b) { return a.before(b); });
}

}  // namespace scope
