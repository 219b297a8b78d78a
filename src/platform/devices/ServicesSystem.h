#pragma once
// The device services one game runs with: the ad network, the two analytics services (both
// recorded, in sending order, into one analytics log) and the gaming services. The system
// pumps them at frame step 2, so every advert callback and every finished start-up step
// reaches the game on the main thread, before the frame's first-frame calls and hooks.
//
// Every game host gets one (a host extension); behaviours reach it with services(runtime()).
// A runtime built without a host (unit tests) gets a memory-only set on first use, so game
// code never has to ask whether the services exist.
#include <cstddef>
#include <cstdint>
#include <string>
#include <filesystem>

#include "platform/RuntimeSystem.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalCustomAnalytics.h"
#include "platform/services/LocalGamingServices.h"

namespace scope {

class Runtime;

class ServicesSystem final : public RuntimeSystem {
public:
    // Fill of every format starts at "always"; loads answer after 0.5 s and initialisation
    // after 0.2 s of real time, short enough for scripts yet still a frame or more away.
    static constexpr double kLoadLatencySeconds = 0.5;
    static constexpr double kInitLatencySeconds = 0.2;

    // Analytics go to <profileDir>/analytics.jsonl, or stay in memory when profileDir is
    // empty. Problems the services report are written to rt's debug log. The caller gives
    // the system to rt with rt.addSystem().
    //
    // Each analytics line is stamped with the device clock, `runId` and `launch` (see
    // SystemSetup: empty and 0 choose them) and the game's version.
    explicit ServicesSystem(Runtime& rt, const std::filesystem::path& profileDir = {}, std::string runId = {},
                            std::uint64_t launch = 0);
    ~ServicesSystem() override;
    ServicesSystem(const ServicesSystem&) = delete;
    ServicesSystem& operator=(const ServicesSystem&) = delete;

    // The services of `rt`: its installed system, or else a memory-only one given to it now
    // (the runtime keeps it until after its last object is gone).
    static ServicesSystem& of(Runtime& rt);

    AdNetwork& ads() { return ads_; }
    // The same network with the stand-in's controls (fill, closing the shown ad).
    LocalAdNetwork& localAds() { return ads_; }
    AnalyticsService& analytics() { return analytics_; }
    // The second analytics service (custom data), the gaming services' analytics module.
    CustomAnalytics& second() { return second_; }
    GamingServices& gaming() { return gaming_; }
    LocalGamingServices& localGaming() { return gaming_; }
    AnalyticsLog& analyticsLog() { return log_; }

    // Index into analyticsLog().events() of the first event a scenario script has not yet
    // matched: moved by the script's marks and by each matching expectation.
    std::size_t scriptCursor = 0;

    // The run id of a new launch: from the seed and launch number while the device clock is
    // simulated (so a headless run repeats byte for byte), else random. 32 hex digits.
    static std::string newRunId(Runtime& rt, std::uint64_t launch);

    void pollEvents(Runtime& rt) override;
    // A full-screen advert is on screen.
    bool coversGame() const override;

private:
    AnalyticsLog log_;
    LocalAdNetwork ads_;
    LocalAnalyticsService analytics_;
    LocalCustomAnalytics second_;
    LocalGamingServices gaming_;
};

// What behaviours call: the services of the runtime they run in.
inline ServicesSystem& services(Runtime& rt) { return ServicesSystem::of(rt); }

}  // namespace scope
