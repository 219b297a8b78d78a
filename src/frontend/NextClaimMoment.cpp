#include <algorithm>
#include "frontend/NextClaimMoment.h"

#include <ctime>

#include "state/stored_keys.h"

namespace scope {

namespace {

struct FieldRange {
    int lo, hi;
};
// In the order of keys::DateKeys. The clock counts nanoseconds in 64 bits, about 292 years
// either side of 1970: a year outside this range would overflow it.
constexpr FieldRange kRanges[6] = {{1679, 2261}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};

std::tm fieldsToTm(const int (&f)[6]) {
    std::tm t{};
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    return t;
}

bool sameFields(const std::tm& t, const int (&f)[6]) {
    return t.tm_year + 1900 == f[0] && t.tm_mon + 1 == f[1] && t.tm_mday == f[2] && t.tm_hour == f[3] &&
           t.tm_min == f[4] && t.tm_sec == f[5];
}

}  // namespace

void NextClaimMoment::write(StoredSettings& store, Clock::time_point moment) {
    std::time_t t = Clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(moment));
    std::tm local{};
    localtime_r(&t, &local);
    const int parts[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec};
    for (std::size_t i = 0; i < keys::DateKeys.size(); ++i) store.SetInt(keys::DateKeys[i], parts[i]);
    store.SetInt(keys::UtcOffset, static_cast<int>(local.tm_gmtoff));
}

std::optional<NextClaimMoment::Clock::time_point> NextClaimMoment::read(const StoredSettings& store) {
    if (!store.HasKey(keys::Year)) return std::nullopt;
    const auto unset = [&store](std::string_view key, const std::string& why) {
        store.reportOnce(key, "claim moment",
                         "stored value \"" + std::string(key) + "\" " + why +
                             "; the next claim moment is treated as unset");
        return std::nullopt;
    };
    int f[6] = {};
    for (std::size_t i = 0; i < keys::DateKeys.size(); ++i) {
        const std::string_view key = keys::DateKeys[i];
        const std::optional<StoredValue> v = store.Get(key);
        if (!v) continue;  // an absent part reads as 0, as it always has
        const int* n = std::get_if<int>(&*v);
        if (!n) return unset(key, "is not an integer");
        if (*n < kRanges[i].lo || *n > kRanges[i].hi)
            return unset(key, "is " + std::to_string(*n) + ", outside " + std::to_string(kRanges[i].lo) + ".." +
                                  std::to_string(kRanges[i].hi));
        f[i] = *n;
    }
    std::tm local = fieldsToTm(f);
    local.tm_isdst = -1;  // let the C library decide summer time for that date
    std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return unset(keys::Year, "gives no time the device can show");
    // Day 0 or hour 0 of the first year in range rolls back into the year before: such a
    // moment could be read but never written back, so it is out of range as well.
    if (local.tm_year + 1900 < kRanges[0].lo || local.tm_year + 1900 > kRanges[0].hi)
        return unset(keys::Year, "gives a moment in " + std::to_string(local.tm_year + 1900) + ", outside " +
                                     std::to_string(kRanges[0].lo) + ".." + std::to_string(kRanges[0].hi));
    // The local fields are ambiguous in the repeated autumn hour: the stored offset picks the
    // instant, as long as it still gives the same local fields here (a device that changed
    // time zone reads the fields as its own local time).
    if (const std::optional<StoredValue> off = store.Get(keys::UtcOffset))
        if (const int* offset = std::get_if<int>(&*off)) {
            std::tm asUtc = fieldsToTm(f);
            const std::time_t exact = timegm(&asUtc) - *offset;
            std::tm check{};
            if (localtime_r(&exact, &check) && sameFields(check, f)) t = exact;
        }
    return Clock::from_time_t(t);
}

NextClaimMoment::Clock::duration NextClaimMoment::until(Clock::time_point moment, Clock::time_point now) {
    constexpr auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::hours(24 * 365 * 200));
    Clock::rep out = 0;
    if (__builtin_sub_overflow(moment.time_since_epoch().count(), now.time_since_epoch().count(), &out))
        return moment > now ? limit : -limit;
    return std::clamp(Clock::duration(out), -limit, limit);
}

std::string NextClaimMoment::countdownText(Clock::duration remaining) {
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    return std::to_string(hours) + " : " + std::to_string(minutes) + " : " + std::to_string(seconds);
}

}  // namespace scope
