#include "platform/devices/ServicesSystem.h"

#include <memory>

#include "platform/Runtime.h"
#include "platform/SystemRegistry.h"

namespace scope {

namespace {

// Every problem line of the stand-ins goes to the game's debug log, where scripts and the
// log file see it; the stand-ins never write the SDK key or an ad unit id.
ServiceLogFn debugLogSink(Runtime& rt) {
    return [&rt](ServiceLogLevel, const std::string& line) { rt.log().Log(line); };
}

LocalAdNetworkSettings adSettings() {
    LocalAdNetworkSettings s;
    s.initLatencySeconds = ServicesSystem::kInitLatencySeconds;
    s.loadLatencySeconds.fill(ServicesSystem::kLoadLatencySeconds);
    s.fill.fill(AdFill::always());
    return s;
}

const bool registered = [] {
    SystemRegistry::add({"services", 100, [](Runtime& rt, const SystemSetup& setup) -> std::unique_ptr<RuntimeSystem> {
                             // Tools that keep the store in memory keep analytics there too.
                             return std::make_unique<ServicesSystem>(
                                 rt, setup.memoryOnly ? std::filesystem::path() : setup.profileDir);
                         }});
    return true;
}();

}  // namespace

ServicesSystem::ServicesSystem(Runtime& rt, const std::filesystem::path& profileDir)
    : log_(profileDir.empty() ? AnalyticsLog(debugLogSink(rt)) : AnalyticsLog(profileDir, debugLogSink(rt))),
      ads_(adSettings(), debugLogSink(rt)),
      analytics_(log_),
      second_(log_),
      gaming_(LocalGamingServicesSettings{}, debugLogSink(rt)) {}

ServicesSystem::~ServicesSystem() = default;

ServicesSystem& ServicesSystem::of(Runtime& rt) {
    if (ServicesSystem* s = rt.system<ServicesSystem>()) return *s;
    return rt.addSystem(std::make_unique<ServicesSystem>(rt));
}

void ServicesSystem::pollEvents(Runtime& rt) {
    const double now = rt.time().unscaledTime;
    // The log first, so events sent from the callbacks below carry this frame's time.
    log_.update(now);
    gaming_.update(now);
    ads_.update(now);
}

}  // namespace scope
