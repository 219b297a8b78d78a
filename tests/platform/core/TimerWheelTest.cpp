// The timer wheel behind timed waits: a wait ends at the first reading of its clock at or
// past its deadline, never before, wherever it sits (this slot, a later one, the far heap),
// and waits ending together come out earliest deadline first, then in start order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/TimerWheel.h"

namespace scope::test {
namespace {

using Timer = TimerWheel::Timer;

std::vector<uint32_t> ids(const std::vector<Timer>& v) {
    std::vector<uint32_t> out;
    for (const Timer& t : v) out.push_back(t.id);
    return out;
}

struct WheelCase {
    const char* name;
    std::vector<double> deadlines;  // id i + 1 waits until deadlines[i], started in that order
    std::vector<double> readings;   // successive clock readings
    std::vector<std::vector<uint32_t>> due;  // ids due at each reading
    friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
};

class Wheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, EachWaitEndsAtTheFirstReadingPastItsDeadlineInOrder) {
    const WheelCase& c = GetParam();
    TimerWheel wheel;
    for (size_t i = 0; i < c.deadlines.size(); ++i)
        wheel.add({c.deadlines[i], i, static_cast<uint32_t>(i + 1), 1});
    size_t taken = 0;
    for (size_t r = 0; r < c.readings.size(); ++r) {
        std::vector<Timer> due;
        wheel.takeDue(c.readings[r], due);
        EXPECT_EQ(ids(due), c.due[r]) << "at " << c.readings[r];
        taken += due.size();
    }
    EXPECT_EQ(wheel.size(), c.deadlines.size() - taken);
}

const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, Wheel,
    ::testing::Values(
        WheelCase{"SameSlotSplitsAtTheReading", {0.010, 0.005, 0.012}, {0.010, 0.0125}, {{2, 1}, {3}}},
        WheelCase{"EqualDeadlinesKeepStartOrder", {1.0, 0.5, 1.0, 1.0}, {0.99, 1.0}, {{2}, {1, 3, 4}}},
        WheelCase{"ExactlyAtASlotEdge", {0.25, 0.25 + 1e-12}, {0.25, 0.26}, {{1}, {2}}},
        WheelCase{"LongFrameTakesEverySlotPassed", {3.0, 1.0, 2.0, 9.0}, {0.5, 5.0, 9.0}, {{}, {2, 3, 1}, {4}}},
        WheelCase{"BeyondTheSlotsWaitsInTheHeap", {100.0, 70.0, 1000.5, 64.1}, {60, 69.9, 100, 1000.4, 1000.5},
                  {{}, {4}, {2, 1}, {}, {3}}},
        WheelCase{"AJumpPastEveryoneTakesAllAtOnce", {0.1, 5000.0, 63.9, 64.0}, {1e7}, {{1, 3, 4, 2}}},
        WheelCase{"InfiniteDeadlineNeverEnds", {inf, 1.0}, {1e9, 1e300}, {{2}, {}}},
        WheelCase{"ClockSetBackEndsNothingEarly", {2.0, 1.0, 4.0}, {3.0, 1.0, 4.0}, {{2, 1}, {}, {3}}},
        WheelCase{"FarDeadlinePassedByAHugeReading", {1e14, inf}, {1e300}, {{1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wheel, AWaitAddedBehindTheClockEndsAtTheNextReading) {
    TimerWheel wheel;
    std::vector<Timer> due;
    wheel.takeDue(10.0, due);
    wheel.add({9.0, 0, 1, 1});  // a deadline already passed: the cursor's slot holds it
    wheel.add({10.0, 1, 2, 1});
    wheel.takeDue(10.0, due);
    EXPECT_EQ(ids(due), (std::vector<uint32_t>{1, 2}));
}

TEST(Wheel, ManyWaitsOverManyFramesEndOnTheirFrame) {
    // 10,000 waits from 0 to 200 s of a 60 Hz clock: each comes out on the first frame at or
    // past its deadline, exactly once.
    TimerWheel wheel;
    const int n = 10000;
    for (int i = 0; i < n; ++i) wheel.add({i * 0.02, static_cast<uint64_t>(i), static_cast<uint32_t>(i), 1});
    std::vector<int> frameOf(n, -1);
    for (int f = 0; f <= 12001; ++f) {
        std::vector<Timer> due;
        const double now = f / 60.0;
        wheel.takeDue(now, due);
        for (const Timer& t : due) {
            ASSERT_EQ(frameOf[t.id], -1);
            frameOf[t.id] = f;
            EXPECT_LE(t.deadline, now);
            EXPECT_GT(t.deadline, (f - 1) / 60.0);
        }
    }
    EXPECT_EQ(wheel.size(), 0u);
    EXPECT_EQ(std::count(frameOf.begin(), frameOf.end(), -1), 0);
}

}  // namespace
}  // namespace scope::test
