#pragma once
// The second analytics service: named custom data with 32-bit integer or text values.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace scope {

using CustomAnalyticsValue = std::variant<std::int32_t, std::string>;
using CustomAnalyticsData = std::map<std::string, CustomAnalyticsValue>;

class CustomAnalytics {
public:
    virtual ~CustomAnalytics() = default;
    virtual void customData(std::string_view name, const CustomAnalyticsData& data = {}) = 0;
};

}  // namespace scope
