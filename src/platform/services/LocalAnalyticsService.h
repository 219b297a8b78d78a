#pragma once
// The first analytics service, recorded into an AnalyticsLog as service "analytics".
#include "platform/services/AnalyticsLog.h"
#include "platform/services/AnalyticsService.h"

namespace scope {

class LocalAnalyticsService final : public AnalyticsService {
public:
    // `log` must outlive this service.
    explicit LocalAnalyticsService(AnalyticsLog& log) : log_(log) {}
    void logEvent(std::string_view name, const AnalyticsEventParams& params = {}) override;

private:
    AnalyticsLog& log_;
};

}  // namespace scope
