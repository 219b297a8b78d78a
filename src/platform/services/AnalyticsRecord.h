#pragma once
// One analytics event as recorded in memory and written as one JSON line:
// {"time":<seconds>,"service":"analytics"|"second","name":...,"params":{...}}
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

class AnalyticsRecord {
public:
    std::uint64_t sequence = 0;  // position in the run, 0 for the first event of either service
    double time = 0.0;           // seconds since start, as last given to AnalyticsLog::update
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
