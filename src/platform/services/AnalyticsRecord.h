#pragma once
// One analytics event as recorded in memory and written as one JSON line (docs/analytics.md):
// {"timestamp":"2026-01-05T09:00:01.250Z","run":"<32 hex digits>","launch":1,"seq":0,
//  "version":"0.9.0","time":<seconds>,"service":"analytics"|"second","name":...,"params":{...}}
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace scope {

// Which of the two services sent the event. "second" is the custom-data service.
enum class AnalyticsServiceId { Analytics, Second };
std::string_view toString(AnalyticsServiceId service);

// Integers from either service (the second one sends 32-bit values, widened here) or text.
using AnalyticsValue = std::variant<std::int64_t, std::string>;
using AnalyticsParamList = std::vector<std::pair<std::string, AnalyticsValue>>;

// Which launch of the game sent an event: the same for every event of one process.
struct AnalyticsRun {
    std::string id;           // tells launches apart
    std::uint64_t launch = 1;  // orders them: 1 for the profile's first launch, then 2, 3, ...
    std::string version;      // of the game
};

class AnalyticsRecord {
public:
    std::uint64_t sequence = 0;  // position in the run, 0 for the first event of either service
    double time = 0.0;           // seconds since start, as last given to AnalyticsLog::update
    std::chrono::system_clock::time_point timestamp{};  // the device clock when it was sent
    AnalyticsRun run;
    AnalyticsServiceId service = AnalyticsServiceId::Analytics;
    std::string name;
    // In the order the service was given them; keys are unique.
    AnalyticsParamList params;

    // The parameter called `key`, or nullptr.
    const AnalyticsValue* param(std::string_view key) const;
    // Convenience for checks: the integer parameter `key`, or `fallback` when it is absent
    // or text.
    std::int64_t intParam(std::string_view key, std::int64_t fallback = 0) const;
    // The JSON line (without the newline). Text that is not valid UTF-8 is written with
    // replacement characters rather than failing.
    std::string toJsonLine() const;
};

}  // namespace scope
