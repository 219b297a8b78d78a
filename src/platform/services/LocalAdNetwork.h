#pragma once
// In-process ad network: no ads, no network. Fill, latency and revenue are set per format so
// tests and scripts can stage any outcome; the desktop front end reads the view and
// full-screen state below to draw placeholders and a countdown, and closes ads through
// closeShown().
//
// Choices worth knowing:
// - Fill is decided when load() is called, from the fill in force then, so a script that
//   changes fill only affects later requests. Probability fills draw one number per request
//   from a generator seeded by settings.seed (or from setRandomSource()).
// - Readiness turns true when the loaded event is delivered, not when load() is called.
// - load() while a load for the same ad unit is pending is ignored (the pending one
//   reports); load() of an ad unit that is already ready reports loaded again after the
//   latency without drawing fill.
// - A view counts as one display (displayed + revenue paid) each time it becomes visible
//   with an ad loaded.
// - Neither the SDK key nor any ad unit id is written to the log: messages name the format
//   only, and the text of exceptions thrown by handlers has both blanked out.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AdFill.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/ServiceLogger.h"

namespace scope {

struct LocalAdNetworkSettings {
    double initLatencySeconds = 0.5;
    // Per AdFormat, indexed by its value: interstitial, rewarded, rewarded interstitial,
    // banner, MRec.
    std::array<double, kAdFormatCount> loadLatencySeconds{1.0, 1.5, 1.5, 0.5, 0.5};
    std::array<AdFill, kAdFormatCount> fill{};
    std::array<double, kAdFormatCount> revenueUsd{0.01, 0.03, 0.02, 0.001, 0.002};
    // How long the desktop overlay counts down before offering "watched to the end".
    double watchSeconds = 5.0;
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
    std::uint64_t seed = 1;
};

// A banner or MRec as the front end should draw it.
struct AdViewState {
    AdFormat format = AdFormat::Banner;
    std::string adUnit;
    AdPosition position = AdPosition::BottomCenter;
    bool visible = false;  // the game asked for it to be shown
    bool loaded = false;   // an ad is in it (otherwise draw an empty frame, or nothing)
};

class LocalAdNetwork final : public AdNetwork {
public:
    // Invalid settings (negative or non-finite times, negative revenue) are logged and the
    // default for that field is used instead.
    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {}, ServiceLogFn log = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // AdNetwork
    void setInitializedHandler(std::function<void()> handler) override;
    void setSdkKey(std::string key) override;
    bool initialize() override;
    bool isInitialized() const override;
    void setEventHandlers(AdFormat format, AdEventHandlers handlers) override;
    void load(AdFormat format, std::string_view adUnit) override;
    bool isReady(AdFormat format, std::string_view adUnit) const override;
    void show(AdFormat format, std::string_view adUnit, std::string_view placement = {}) override;
    void createBanner(std::string_view adUnit, AdPosition position) override;
    void showBanner(std::string_view adUnit) override;
    void hideBanner(std::string_view adUnit) override;
    void destroyBanner(std::string_view adUnit) override;
    void createMRec(std::string_view adUnit, AdPosition position) override;
    void showMRec(std::string_view adUnit) override;
    void hideMRec(std::string_view adUnit) override;
    void destroyMRec(std::string_view adUnit) override;
    void update(double nowSeconds) override;

    // Run-time configuration (scripts, tests). Bad values are logged, leave the setting as
    // it was and return false.
    bool setFill(AdFormat format, AdFill fill);
    // Text form for scripts: "always", "never" or "0.5". On bad text, `error` (if given) gets
    // the reason, which is also logged.
    bool setFill(AdFormat format, std::string_view text, std::string* error = nullptr);
    AdFill fill(AdFormat format) const;
    bool setLoadLatency(AdFormat format, double seconds);
    bool setInitLatency(double seconds);
    bool setRevenue(AdFormat format, double usd);
    bool setWatchSeconds(double seconds);
    bool setReward(std::string label, int amount);
    // Replaces the seeded generator for probability fills; `source` returns values in
    // [0, 1). An empty function goes back to the seeded generator.
    void setRandomSource(std::function<double()> source);
    void reseed(std::uint64_t seed);

    // Full-screen ad on screen, for the desktop overlay.
    std::optional<AdFormat> shownFormat() const;
    // Time (seconds, same clock as update) show() was called; nullopt when nothing is shown.
    std::optional<double> shownSince() const;
    double watchSeconds() const;
    // Seconds of the watch length left at `nowSeconds`, 0 when over or nothing is shown.
    double watchRemaining(double nowSeconds) const;
    // Closes the shown ad: a rewarded format delivers received reward before hidden, but
    // only when watchedToEnd; every close delivers hidden. False (and a warning) when
    // nothing is shown.
    bool closeShown(bool watchedToEnd);
    // The player clicked the shown ad: a clicked event. False when nothing is shown.
    bool clickShown();
    // The player clicked a view: a clicked event when it is visible and loaded.
    bool clickView(AdFormat format, std::string_view adUnit);

    // Views, for the desktop front end.
    std::vector<AdViewState> views() const;
    // Any banner (MRec) created and shown; its position is that of the first such view.
    bool bannerVisible() const;
    bool mrecVisible() const;
    std::optional<AdPosition> bannerPosition() const;
    std::optional<AdPosition> mrecPosition() const;
    bool viewVisible(AdFormat format, std::string_view adUnit) const;

    // Events queued and not yet delivered (for tests and the debug overlay).
    std::size_t pendingEventCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
