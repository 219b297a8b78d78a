/*
 * Copies an event's parameters, in iteration order, into a list that is moved into the log under
 * the Analytics id.
 */
#include "platform/services/LocalAnalyticsService.h"

namespace scope {

void LocalAnalyticsService::logEvent(std::string_view name, const AnalyticsEventParams& params) {
    AnalyticsParamList list;
    list.reserve(params.size());
    for (const auto& [key, value] : params) list.emplace_back(key, value);
    log_.append(AnalyticsServiceId::Analytics, name, std::move(list));
}

}  // namespace scope
