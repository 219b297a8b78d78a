#pragma once
// The second analytics service, recorded into an AnalyticsLog as service "second".
#include "platform/services/AnalyticsLog.h"
#include "platform/services/CustomAnalytics.h"

namespace scope {

class LocalCustomAnalytics final : public CustomAnalytics {
public:
    // `log` must outlive this service.
    explicit LocalCustomAnalytics(AnalyticsLog& log) : log_(log) {}
    void customData(std::string_view name, const CustomAnalyticsData& data = {}) override;

private:
    AnalyticsLog& log_;
};

}  // namespace scope
