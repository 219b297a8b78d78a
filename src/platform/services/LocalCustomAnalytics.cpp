/*
 * Turns custom data into a parameter list for the log, widening 32-bit integers to 64 bits; other
 * values must hold a std::string, or std::get throws.
 */
#include "platform/services/LocalCustomAnalytics.h"

namespace scope {

void LocalCustomAnalytics::customData(std::string_view name, const CustomAnalyticsData& data) {
    AnalyticsParamList list;
    list.reserve(data.size());
    for (const auto& [key, value] : data) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            list.emplace_back(key, static_cast<std::int64_t>(*i));
        else
            list.emplace_back(key, std::get<std::string>(value));
    }
    log_.append(AnalyticsServiceId::Second, name, std::move(list));
}

}  // namespace scope
