#pragma once
// What the game asks of the ad network. The runtime owns one implementation (a local
// stand-in on desktop and in tests) and pumps it with update() once per frame.
//
// Threading and timing: everything runs on the main thread. No handler is ever called from
// inside one of these calls; every event is queued and delivered by a later update(now),
// where now is unscaled seconds since start (ads run on real time, not game time, so pausing
// the game does not stall them). State changes that the caller makes (readiness consumed by
// show(), visibility of banners) are visible at once; only the events are deferred.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace scope {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
inline constexpr int kAdFormatCount = 5;

// Screen anchor of a banner or MRec view.
enum class AdPosition {
    TopLeft, TopCenter, TopRight,
    CenterLeft, Centered, CenterRight,
    BottomLeft, BottomCenter, BottomRight,
};

enum class AdErrorCode {
    None,
    NoFill,          // the network had no ad for this request
    NotInitialized,  // load before the initialised event was delivered
    NotReady,        // show() of an ad unit with no loaded ad
    AlreadyShowing,  // show() while another full-screen ad is on screen
    InvalidRequest,  // show() of a banner or MRec format, or an empty ad unit id
};

// Describes the ad an event is about. The ad unit id is passed to handlers separately.
struct AdInfo {
    AdFormat format = AdFormat::Interstitial;
    std::string networkName = "local";
    double revenue = 0.0;  // US dollars this display earns (expected value before display)
    std::string placement;  // as given to show(); empty for loads and views
};

struct AdError {
    AdErrorCode code = AdErrorCode::None;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// One set of handlers per format; any may be left empty.
struct AdEventHandlers {
    std::function<void(const std::string& adUnit, const AdInfo&)> loaded;
    std::function<void(const std::string& adUnit, const AdInfo&, const AdError&)> loadFailed;
    std::function<void(const std::string& adUnit, const AdInfo&, const AdError&)> displayFailed;
    std::function<void(const std::string& adUnit, const AdInfo&)> displayed;
    std::function<void(const std::string& adUnit, const AdInfo&)> clicked;
    std::function<void(const std::string& adUnit, const AdInfo&)> hidden;
    std::function<void(const std::string& adUnit, const AdInfo&, const AdReward&)> receivedReward;
    std::function<void(const std::string& adUnit, const AdInfo&)> revenuePaid;
};

// Lower-case names used in scripts and logs: "interstitial", "rewarded",
// "rewarded_interstitial", "banner", "mrec"; parse is case-insensitive.
std::string_view toString(AdFormat format);
std::optional<AdFormat> parseAdFormat(std::string_view text);
std::string_view toString(AdPosition position);
std::string_view toString(AdErrorCode code);
// Interstitial, rewarded and rewarded interstitial cover the screen; banner and MRec are views.
bool isFullScreen(AdFormat format);
bool isRewardedFormat(AdFormat format);

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Called (from update) once initialisation has finished.
    virtual void setInitializedHandler(std::function<void()> handler) = 0;
    // Must come before initialize(); the key is never logged.
    virtual void setSdkKey(std::string key) = 0;
    // Starts initialisation; returns false (and logs why) without a key. The initialised
    // event arrives on a later update.
    virtual bool initialize() = 0;
    virtual bool isInitialized() const = 0;

    virtual void setEventHandlers(AdFormat format, AdEventHandlers handlers) = 0;

    // Requests an ad; loaded or load failed follows on a later update. Loads before
    // initialisation has completed fail with NotInitialized.
    virtual void load(AdFormat format, std::string_view adUnit) = 0;
    virtual bool isReady(AdFormat format, std::string_view adUnit) const = 0;
    // Full-screen formats only. Ready: the ad goes on screen and its readiness is used up;
    // displayed then revenue paid follow. Not ready, or another ad on screen: display failed.
    virtual void show(AdFormat format, std::string_view adUnit, std::string_view placement = {}) = 0;

    // Views. A view starts hidden and starts loading when created. Show/hide requests for an
    // ad unit not created yet are remembered (last one wins) and apply when it is created.
    virtual void createBanner(std::string_view adUnit, AdPosition position) = 0;
    virtual void showBanner(std::string_view adUnit) = 0;
    virtual void hideBanner(std::string_view adUnit) = 0;
    virtual void destroyBanner(std::string_view adUnit) = 0;
    virtual void createMRec(std::string_view adUnit, AdPosition position) = 0;
    virtual void showMRec(std::string_view adUnit) = 0;
    virtual void hideMRec(std::string_view adUnit) = 0;
    virtual void destroyMRec(std::string_view adUnit) = 0;

    // Delivers the events that are due. nowSeconds: unscaled seconds since start.
    virtual void update(double nowSeconds) = 0;
};

}  // namespace scope
