#pragma once
// What the game asks of the gaming-services layer: start it, then ask which consents the
// player still has to give. Both finish on a later update(); nothing completes inside a call.
#include <memory>

#include "platform/services/AsyncResult.h"
#include "platform/services/ConsentCheckResult.h"

namespace scope {

class GamingServices {
public:
    virtual ~GamingServices() = default;

    virtual std::shared_ptr<AsyncResult> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual std::shared_ptr<ConsentCheckResult> checkForRequiredConsents() = 0;

    // Completes what is due. nowSeconds: unscaled seconds since start.
    virtual void update(double nowSeconds) = 0;
};

}  // namespace scope
