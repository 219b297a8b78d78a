#pragma once
// The device's date and time, as the game reads it for timed rewards and analytics stamps.
//
// - Wall (the default): the machine's clock. Runtimes built without a host (unit tests) use it.
// - Simulated: starts at a fixed moment and moves only with the frames' unscaled time, so a
//   headless run gives the same dates whatever the machine's speed.
// - Following: simulated from the wall clock's moment at start, and pulled back onto the wall
//   clock whenever the two part by more than half a second (a long frame is capped, the
//   machine slept, the player set the clock). The desktop runs on it: the dates are the real
//   ones, yet they hold still within a frame and a recording can repeat them.
//
// Jumps (a script's `clock +HOURS`) add to any of them.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace scope {

class DeviceClock {
public:
    using Clock = std::chrono::system_clock;
    enum class Mode { Wall, Simulated, Following };

    // Largest gap between a following clock and the wall clock before it is pulled back.
    static constexpr Clock::duration kFollowTolerance = std::chrono::milliseconds(500);

    void simulate(Clock::time_point origin) { set(Mode::Simulated, origin); }
    void follow(Clock::time_point wallNow) { set(Mode::Following, wallNow); }
    Mode mode() const { return mode_; }
    Clock::time_point origin() const { return origin_; }

    Clock::time_point now() const {
        if (mode_ == Mode::Wall) return Clock::now() + jumped_;
        return origin_ + elapsed() + synced_ + jumped_;
    }

    // A frame of `seconds` unscaled time has begun (the host calls it before each frame).
    void advance(double seconds) {
        if (std::isfinite(seconds) && seconds > 0) elapsed_ += seconds;
    }
    // A following clock that has drifted from `wallNow` is set onto it. Returns the
    // correction (zero when none was needed).
    Clock::duration resync(Clock::time_point wallNow) {
        if (mode_ != Mode::Following) return {};
        Clock::duration gap = wallNow - (origin_ + elapsed() + synced_);
        if (gap < kFollowTolerance && gap > -kFollowTolerance) return {};
        gap = std::chrono::duration_cast<std::chrono::milliseconds>(gap);
        synced_ += gap;
        return gap;
    }
    // A correction as resync made it, when a recorded run is played again.
    void applyResync(Clock::duration by) { synced_ += by; }
    void jump(Clock::duration by) { jumped_ += by; }
    Clock::duration jumped() const { return jumped_; }

    // RFC 3339 in UTC with milliseconds: "2026-01-05T09:00:00.000Z".
    static std::string format(Clock::time_point t) {
        using namespace std::chrono;
        const auto ms = time_point_cast<milliseconds>(t);
        const auto day = floor<days>(ms);
        const year_month_day ymd{day};
        const hh_mm_ss<milliseconds> hms{ms - day};
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                      static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                      static_cast<int>(hms.seconds().count()), static_cast<int>(hms.subseconds().count()));
        return buf;
    }
    // Reads "YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|-HH:MM)" (a space may stand for the T), years
    // 1970 to 9999; nullopt for anything else.
    static std::optional<Clock::time_point> parse(std::string_view text) {
        using namespace std::chrono;
        const std::string s(text);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
        char t = 0;
        if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &t, &h, &mi, &sec, &used) != 7 ||
            used != 19 || (t != 'T' && t != 't' && t != ' '))
            return std::nullopt;
        const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
        if (y < 1970 || !ymd.ok() || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0)
            return std::nullopt;
        std::size_t i = 19;
        long long millis = 0;
        if (i < s.size() && s[i] == '.') {
            int digits = 0;
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
                if (digits < 3) millis = millis * 10 + (s[i] - '0');
            if (digits == 0) return std::nullopt;
            for (; digits < 3; ++digits) millis *= 10;
        }
        minutes zone{0};
        if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
            ++i;
        } else if (i + 6 == s.size() && (s[i] == '+' || s[i] == '-') && s[i + 3] == ':') {
            int zh = 0, zm = 0, zu = 0;
            if (std::sscanf(s.c_str() + i + 1, "%2d:%2d%n", &zh, &zm, &zu) != 2 || zu != 5 || zh > 23 || zm > 59)
                return std::nullopt;
            zone = hours(zh) + minutes(zm);
            if (s[i] == '-') zone = -zone;
            i += 6;
        } else {
            return std::nullopt;
        }
        if (i != s.size()) return std::nullopt;
        return sys_days{ymd} + hours(h) + minutes(mi) + seconds(sec) + milliseconds(millis) - zone;
    }

private:
    void set(Mode m, Clock::time_point origin) {
        mode_ = m;
        origin_ = std::chrono::time_point_cast<std::chrono::milliseconds>(origin);
        elapsed_ = 0;
        synced_ = {};
    }
    Clock::duration elapsed() const {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(elapsed_));
    }

    Mode mode_ = Mode::Wall;
    Clock::time_point origin_{};
    double elapsed_ = 0;  // unscaled seconds since the origin
    Clock::duration synced_{}, jumped_{};
};

}  // namespace scope
