#include "frontend/NextClaimMoment.h"

#include <ctime>

#include "state/stored_keys.h"

namespace scope {

void NextClaimMoment::write(StoredSettings& store, Clock::time_point moment) {
    std::time_t t = Clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(moment));
    std::tm local{};
    localtime_r(&t, &local);
    const int parts[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec};
    for (std::size_t i = 0; i < keys::DateKeys.size(); ++i) store.SetInt(keys::DateKeys[i], parts[i]);
}

std::optional<NextClaimMoment::Clock::time_point> NextClaimMoment::read(const StoredSettings& store) {
    if (!store.HasKey(keys::Year)) return std::nullopt;
    std::tm local{};
    local.tm_year = store.GetInt(keys::DateKeys[0]) - 1900;
    local.tm_mon = store.GetInt(keys::DateKeys[1]) - 1;
    local.tm_mday = store.GetInt(keys::DateKeys[2]);
    local.tm_hour = store.GetInt(keys::DateKeys[3]);
    local.tm_min = store.GetInt(keys::DateKeys[4]);
    local.tm_sec = store.GetInt(keys::DateKeys[5]);
    local.tm_isdst = -1;  // let the C library decide summer time for that date
    std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return Clock::time_point{};  // unreadable: already due
    return Clock::from_time_t(t);
}

std::string NextClaimMoment::countdownText(Clock::duration remaining) {
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    return std::to_string(hours) + " : " + std::to_string(minutes) + " : " + std::to_string(seconds);
}

}  // namespace scope
