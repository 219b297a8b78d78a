#pragma once
// The first analytics service: named events with integer parameters.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scope {

using AnalyticsEventParams = std::vector<std::pair<std::string, std::int64_t>>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void logEvent(std::string_view name, const AnalyticsEventParams& params = {}) = 0;
};

}  // namespace scope
