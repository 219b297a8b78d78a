#pragma once
// In-process gaming services. Both operations succeed after a short latency unless told to
// fail, so tests and scripts can stage either failure kind.
//
// - initialize() while one is pending returns the same handle.
// - The consent check fails with Other when the services are not initialised at the time it
//   completes; a check started in the same frame as a successful initialize() succeeds,
//   because the initialisation completes first.
// - Failures are decided when the operation is started.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GamingServices.h"
#include "platform/services/ServiceLogger.h"

namespace scope {

enum class GamingServicesStep { Initialize, ConsentCheck };

std::string_view toString(GamingServicesStep step);

struct LocalGamingServicesSettings {
    double initializeLatencySeconds = 0.25;
    double consentCheckLatencySeconds = 0.25;
    std::vector<std::string> requiredConsents;  // reported by a successful consent check
};

class LocalGamingServices final : public GamingServices {
public:
    explicit LocalGamingServices(LocalGamingServicesSettings settings = {}, ServiceLogFn log = {});
    ~LocalGamingServices() override;
    LocalGamingServices(const LocalGamingServices&) = delete;
    LocalGamingServices& operator=(const LocalGamingServices&) = delete;

    // GamingServices
    std::shared_ptr<AsyncResult> initialize() override;
    bool isInitialized() const override { return initialized_; }
    std::shared_ptr<ConsentCheckResult> checkForRequiredConsents() override;
    void update(double nowSeconds) override;

    // The next call of `step` fails with `kind` and `message`; several calls queue up, one
    // per future call. kind None is refused (false, logged).
    bool failNext(GamingServicesStep step, AsyncErrorKind kind, std::string message);
    // Every call of `step` fails until clearFailures(); after the queued ones are used up.
    bool failAlways(GamingServicesStep step, AsyncErrorKind kind, std::string message);
    void clearFailures();
    void setRequiredConsents(std::vector<std::string> consents);
    // Refuses (false, logged) a latency that is negative or not finite.
    bool setLatency(GamingServicesStep step, double seconds);

    // Operations started and not yet completed.
    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Failure {
        AsyncErrorKind kind = AsyncErrorKind::Other;
        std::string message;
    };
    struct Pending {
        double due = 0.0;
        std::uint64_t seq = 0;
        GamingServicesStep step = GamingServicesStep::Initialize;
        std::shared_ptr<AsyncResult> result;
        std::shared_ptr<ConsentCheckResult> consent;
        std::optional<Failure> failure;
    };

    std::optional<Failure> takeFailure(GamingServicesStep step);
    bool validFailure(GamingServicesStep step, AsyncErrorKind kind, const char* operation) const;
    double latency(GamingServicesStep step) const;

    ServiceLogger logger_;
    LocalGamingServicesSettings settings_;
    bool initialized_ = false;
    std::shared_ptr<AsyncResult> pendingInit_;
    std::deque<Failure> failNext_[2];
    std::optional<Failure> failAlways_[2];
    std::vector<Pending> pending_;
    std::uint64_t nextSeq_ = 0;
    double now_ = 0.0;
};

}  // namespace scope
