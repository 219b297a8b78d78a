#pragma once
// The game's only advertising component. It starts the ad network, keeps one interstitial
// and one rewarded ad loaded at all times (a failed load is retried after 2, 4, 8, 16, 32,
// then 64 s of game time for every further failure in a row), puts a banner at the top
// centre and a medium rectangle (MRec) at the centre left, shows and hides them on request,
// and turns a rewarded ad that paid out into its reward.
//
// The reward is chosen by flags the offering screen leaves in the stored settings just before
// it asks for the ad: "skiplvl" present skips a level (and wins), else "GetCoins" at 1 pays
// 100 coins. A request while nothing is ready is dropped and leaves those flags as they are,
// so the next ad that pays out, whoever asked for it, pays what they say.
//
// The first manager created is kept alive across scene loads; a manager in a later scene
// removes itself, so the first one's ad unit ids hold for the whole run. Other behaviours
// reach it through `instance`. The SDK key and the ad unit ids come with the scene data and
// are never written to the log.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Runtime.h"
#include "platform/services/AdNetwork.h"

namespace scope {

class MaxSDKManager : public Behaviour {
    SCOPE_COMPONENT(MaxSDKManager, Behaviour)
public:
    // The live manager: set by the first one created and never cleared; it reads as none only
    // once that manager is gone, at the end of the run.
    static Ref<MaxSDKManager> instance;

    // Scene-set configuration. The two non-empty values are placeholders the scene replaces.
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string RewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
    std::string BannerAdUnitId;
    std::string MRecAdUnitId = "ENTER_MREC_AD_UNIT_ID_HERE";
    // Whether the manager last showed (true) or hid the banner; flips on every toggle.
    bool isBannerShowing = false;
    // Guard of ToggleMRecVisibilityShow. Nothing sets it, so every show request goes through.
    bool isMRecShowing = false;
    // Consecutive failed loads per full-screen format; the next retry waits 2^min(6, n) s.
    std::int32_t interstitialRetryAttempt = 0;
    std::int32_t rewardedRetryAttempt = 0;
    std::int32_t rewardedInterstitialRetryAttempt = 0;

    static void describe(TypeBuilder<MaxSDKManager>& t);

    void Awake() override;
    void Start() override;
    void Update() override;  // starts the network once consent is given

    // Shows the interstitial if one is ready, else does nothing (no load, no message). The
    // completion action is accepted for callers that want to pass one; none does, and the
    // manager never calls it.
    void ShowInterstitial();
    void ShowInterstitial(std::function<void()> callback);
    bool IsInterLoaded();
    // Shows the rewarded ad if one is ready, else does nothing; the reward arrives later.
    void ShowRewardedAd();
    // Hides the banner when the manager last showed it, else shows it; then flips the flag.
    void ToggleBannerVisibility();
    void ToggleMRecVisibilityShow();
    void ToggleMRecVisibilityHide();

    // The waits of the capped back-off, in seconds of game time: 2^min(6, failures in a row).
    static double retryDelaySeconds(std::int32_t failuresInARow);

private:
    AdNetwork& ads() const;
    // Wraps a handler so that an event arriving after the manager is gone does nothing.
    template <class... A>
    std::function<void(A...)> handler(void (MaxSDKManager::*fn)(A...));
    // Adds one failure and schedules `loadOp` by name after the back-off.
    void scheduleRetry(std::int32_t& counter, const char* loadOp);
    bool networkStarted_ = false;  // false while the consent screen waits

    // Hands the network its key and starts it (once the player has agreed to the privacy policy).
    void startNetwork();
    void OnSdkInitialized();

    void InitializeInterstitialAds();
    void LoadInterstitial();
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeRewardedAds();
    void LoadRewardedAd();
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdReward& reward);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    // Complete but never started: the initialised step does not call it.
    void InitializeRewardedInterstitialAds();
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void OnRewardedInterstitialAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdFailedEvent(const std::string& adUnitId, const AdInfo& adInfo,
                                             const AdError& errorInfo);
    void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdInfo& adInfo,
                                                      const AdError& errorInfo);
    void OnRewardedInterstitialAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& adUnitId, const AdInfo& adInfo,
                                                     const AdReward& reward);
    void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeBannerAds();
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeMRecAds();
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnMRecAdFailedEvent(const std::string& adUnitId, const AdInfo& adInfo, const AdError& errorInfo);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    // Hook for forwarding ad revenue; revenue has no effect on the game and nothing calls it.
    void TrackAdRevenue(const AdInfo& adInfo);
};

}  // namespace scope
