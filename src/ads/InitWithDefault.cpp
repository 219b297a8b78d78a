#include "ads/InitWithDefault.h"

#include <memory>
#include <stdexcept>

#include "platform/devices/ServicesSystem.h"

namespace scope {

SCOPE_REGISTER(InitWithDefault);

void InitWithDefault::Start() { StartRoutine(startServices()); }

Routine InitWithDefault::startServices() {
    GamingServices& gaming = services(runtime()).gaming();
    // The start-up takes a fresh, empty options set; the local services need no options.
    std::shared_ptr<AsyncResult> started = gaming.initialize();
    // The results stay owned by this routine's locals; the conditions only look at them.
    co_await waitUntil([&] { return started->done(); });
    if (!settle(*started)) co_return;
    std::shared_ptr<ConsentCheckResult> consents = gaming.checkForRequiredConsents();
    co_await waitUntil([&] { return consents->done(); });
    settle(*consents);
}

bool InitWithDefault::settle(const AsyncResult& step) {
    if (!step.failed()) return true;
    if (step.errorKind() == AsyncErrorKind::ConsentCheck) {
        runtime().log().Log(step.error().empty() ? "Consent check failed" : step.error());
        return false;
    }
    throw std::runtime_error(step.error().empty() ? "gaming services start-up failed" : step.error());
}

}  // namespace scope
