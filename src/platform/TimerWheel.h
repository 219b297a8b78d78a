#pragma once
// Timed waits of the scheduler, on one clock (game time or real time). A wait goes into the
// slot of its deadline (slots of 1/64 s, 4,096 of them: 64 s ahead); a frame takes out the
// slots its clock has passed and, from the slot it is in, the waits whose deadline it has
// reached. Waits further ahead than the slots reach sit in a heap until they come within
// reach. Adding a wait and taking one out cost the same at 100 or at 100,000 waits.
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

namespace scope {

class TimerWheel {
public:
    struct Timer {
        double deadline;  // s on the wheel's clock
        uint64_t seq;     // order of the wait's start: breaks ties of equal deadlines
        uint32_t id, generation;
        bool before(const Timer& o) const { return deadline != o.deadline ? deadline < o.deadline : seq < o.seq; }
    };

    void add(const Timer& t);
    // Appends every wait whose deadline is at most `now` to `due`, earliest deadline first
    // (then the order they started in), and takes them out of the wheel.
    void takeDue(double now, std::vector<Timer>& due);
    size_t size() const { return count_ + far_.size(); }

private:
    static constexpr double kSlotsPerSecond = 64;  // a power of two: slot edges are exact
    static constexpr int64_t kSlots = 4096;         // 64 s of slots
    // Beyond this many slots a clock reading is kept out of the slot arithmetic.
    static constexpr double kLastSlot = 1e15;

    struct Later {
        bool operator()(const Timer& a, const Timer& b) const { return b.before(a); }
    };
    static int64_t slotOf(double t) { return static_cast<int64_t>(std::floor(t * kSlotsPerSecond)); }
    std::vector<Timer>& slot(int64_t s) { return slots_[static_cast<size_t>(s & (kSlots - 1))]; }
    bool withinReach(double deadline) const {
        return deadline < static_cast<double>(cursor_ + kSlots) / kSlotsPerSecond;
    }

    std::vector<std::vector<Timer>> slots_ = std::vector<std::vector<Timer>>(kSlots);
    int64_t cursor_ = 0;  // slot of the clock at the last takeDue; no wait sits before it
    size_t count_ = 0;    // waits in the slots
    std::priority_queue<Timer, std::vector<Timer>, Later> far_;
};

}  // namespace scope
