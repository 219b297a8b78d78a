#include "platform/devices/ServicesSystem.h"

#include <cstdio>
#include <memory>
#include <random>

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
                                 rt, setup.memoryOnly ? std::filesystem::path() : setup.profileDir, setup.runId,
                                 setup.launch);
                         }});
    return true;
}();

}  // namespace

ServicesSystem::ServicesSystem(Runtime& rt, const std::filesystem::path& profileDir, std::string runId,
                               std::uint64_t launch)
    : log_(profileDir.empty() ? AnalyticsLog(debugLogSink(rt)) : AnalyticsLog(profileDir, debugLogSink(rt))),
      ads_(adSettings(), debugLogSink(rt)),
      analytics_(log_),
      second_(log_),
      gaming_(LocalGamingServicesSettings{}, debugLogSink(rt)) {
    AnalyticsRun run;
    run.launch = launch ? launch : log_.nextLaunch();
    run.id = runId.empty() ? newRunId(rt, run.launch) : std::move(runId);
    run.version = SCOPELINE_VERSION;
    log_.setRun(std::move(run));
    log_.setClock([&rt] { return rt.platform().now(); });
}

std::string ServicesSystem::newRunId(Runtime& rt, std::uint64_t launch) {
    uint64_t a = 0, b = 0;
    if (rt.platform().clock.mode() == DeviceClock::Mode::Simulated) {
        // FNV-1a over the seed and the launch number, twice with different offsets.
        auto fnv = [&](uint64_t h) {
            for (uint64_t v : {rt.config().seed, launch})
                for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
            return h;
        };
        a = fnv(0xcbf29ce484222325ULL);
        b = fnv(0x84222325cbf29ce4ULL);
    } else {
        std::random_device device;
        std::uniform_int_distribution<uint64_t> any;
        a = any(device);
        b = any(device);
    }
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buf;
}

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

bool ServicesSystem::coversGame() const { return ads_.shownFormat().has_value(); }

}  // namespace scope
