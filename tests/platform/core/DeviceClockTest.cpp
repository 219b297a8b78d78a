// The device clock: simulated runs move only with the frames, a following clock is pulled
// back onto the machine's clock, and moments read and print as RFC 3339.
#include <gtest/gtest.h>

#include "platform/DeviceClock.h"

namespace scope {
namespace {

using namespace std::chrono;
using Clock = DeviceClock::Clock;

Clock::time_point at(const char* text) {
    auto t = DeviceClock::parse(text);
    EXPECT_TRUE(t) << text;
    return t.value_or(Clock::time_point{});
}

TEST(DeviceClockText, ReadsAndPrintsRfc3339) {
    struct Case {
        const char* text;
        const char* printed;  // nullptr: refused
    } cases[] = {
        {"2026-01-05T09:00:00Z", "2026-01-05T09:00:00.000Z"},
        {"2026-01-05t09:00:00.5z", "2026-01-05T09:00:00.500Z"},
        {"2026-01-05 09:00:00.123456Z", "2026-01-05T09:00:00.123Z"},
        {"2026-01-05T10:30:00+01:30", "2026-01-05T09:00:00.000Z"},
        {"2026-01-05T01:00:00-08:00", "2026-01-05T09:00:00.000Z"},
        {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"},
        {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00.000Z"},
        {"2025-02-29T00:00:00Z", nullptr},  // not a leap year
        {"2026-13-01T00:00:00Z", nullptr},
        {"2026-01-05T24:00:00Z", nullptr},
        {"2026-01-05T09:00:00", nullptr},  // no zone
        {"2026-01-05T09:00:00.Z", nullptr},
        {"2026-01-05T09:00:00Zjunk", nullptr},
        {"2026-01-05T09:00:00+1:00", nullptr},
        {"1969-12-31T23:59:59Z", nullptr},
        {"2026-1-5T09:00:00Z", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto t = DeviceClock::parse(c.text);
        if (!c.printed) {
            EXPECT_FALSE(t) << c.text;
            continue;
        }
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(DeviceClock::format(*t), c.printed) << c.text;
    }
}

TEST(DeviceClockModes, ASimulatedClockMovesOnlyWithFramesAndJumps) {
    DeviceClock c;
    c.simulate(at("2026-01-05T09:00:00Z"));
    EXPECT_EQ(c.now(), at("2026-01-05T09:00:00Z"));
    for (int i = 0; i < 60 * 305; ++i) c.advance(1.0f / 60);
    EXPECT_NEAR(duration<double>(c.now() - at("2026-01-05T09:05:05Z")).count(), 0, 1e-3);
    c.jump(hours(24));
    EXPECT_NEAR(duration<double>(c.now() - at("2026-01-06T09:05:05Z")).count(), 0, 1e-3);
    c.advance(-5);  // nonsense frame times do not move it back
    c.advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(duration<double>(c.now() - at("2026-01-06T09:05:05Z")).count(), 0, 1e-3);
    EXPECT_EQ(c.resync(Clock::now()), Clock::duration{}) << "a simulated clock never follows the machine";
}

TEST(DeviceClockModes, AFollowingClockIsPulledBackOntoTheMachinesClock) {
    DeviceClock c;
    const auto start = at("2026-01-05T09:00:00Z");
    c.follow(start);
    c.advance(1.0);
    // Within the tolerance it keeps its own time, which holds still between frames.
    EXPECT_EQ(c.resync(start + milliseconds(1400)), Clock::duration{});
    EXPECT_EQ(c.now(), start + seconds(1));
    // A stall the frames did not count (a capped frame, a sleeping machine).
    EXPECT_EQ(c.resync(start + seconds(31)), seconds(30));
    EXPECT_EQ(c.now(), start + seconds(31));
    // The player sets the machine's clock back an hour.
    EXPECT_EQ(c.resync(start + seconds(31) - hours(1)), -hours(1));
    // A jump stays on top of the machine's clock and is not undone by the next resync.
    c.jump(hours(2));
    EXPECT_EQ(c.resync(start + seconds(31) - hours(1)), Clock::duration{});
    EXPECT_EQ(c.now(), start + seconds(31) + hours(1));
    // A recording plays the corrections back the same way.
    DeviceClock again;
    again.simulate(start);
    again.advance(1.0);
    again.applyResync(seconds(30));
    again.applyResync(-hours(1));
    again.jump(hours(2));
    EXPECT_EQ(again.now(), c.now());
}

}  // namespace
}  // namespace scope
