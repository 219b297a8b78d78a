/*
 * Drives the adverts from start-up to payout: one surviving component registers event handlers for
 * each format it sets up, loads ads and shows them on request. Start or Update begins the chain
 * once consent is settled, startNetwork hands over the key, and OnSdkInitialized then sets up the
 * interstitial, rewarded, banner and MRec ads in that order. From there the network's events keep
 * the full-screen formats going: a load resets the failure counter, a failed load schedules a
 * retry by name, and a dismissed or undisplayable ad loads the next one. Stored flags, read when
 * the payout event arrives, decide what a rewarded ad gives.
 */
#include "ads/MaxSDKManager.h"

#include <algorithm>
#include <limits>

#include "ads/AnalyticsEvents.h"
#include "platform/devices/ServicesSystem.h"
#include "state/boot/EmptyScene.h"
#include "state/boot/PrivacyPolicy.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {

SCOPE_REGISTER(MaxSDKManager);

Ref<MaxSDKManager> MaxSDKManager::instance;

namespace {
// A rewarded ad that pays coins always pays this many, whatever amount the network reports.
constexpr int kRewardCoins = 100;
// The longest back-off step: 2^6 = 64 s, reached at the sixth failure in a row.
constexpr std::int32_t kMaxBackoffExponent = 6;

// The start-up loading screen flips the banner on its first frame.
const bool bannerAtLaunch = [] {
    // The manager is looked up when the signal fires, not here, because this code runs during
    // static initialisation, before any manager exists. With no live manager at that moment the
    // flip is skipped.
    EmptyScene::firstFrame.connect([](Runtime&) {
        if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleBannerVisibility();
    });
    // The value itself carries nothing; initialising the constant is what makes the connection
    // above.
    return true;
}();
}  // namespace

void MaxSDKManager::describe(TypeBuilder<MaxSDKManager>& t) {
    // The retry counters get a floor of 0, which matches the code below: failures only count up
    // and a successful load returns them to 0.
    t.field("MaxSdkKey", &MaxSDKManager::MaxSdkKey)
        .field("InterstitialAdUnitId", &MaxSDKManager::InterstitialAdUnitId)
        .field("RewardedAdUnitId", &MaxSDKManager::RewardedAdUnitId)
        .field("RewardedInterstitialAdUnitId", &MaxSDKManager::RewardedInterstitialAdUnitId)
        .field("BannerAdUnitId", &MaxSDKManager::BannerAdUnitId)
        .field("MRecAdUnitId", &MaxSDKManager::MRecAdUnitId)
        .field("isBannerShowing", &MaxSDKManager::isBannerShowing)
        .field("isMRecShowing", &MaxSDKManager::isMRecShowing)
        .field("interstitialRetryAttempt", &MaxSDKManager::interstitialRetryAttempt).atLeast(0)
        .field("rewardedRetryAttempt", &MaxSDKManager::rewardedRetryAttempt).atLeast(0)
        .field("rewardedInterstitialRetryAttempt", &MaxSDKManager::rewardedInterstitialRetryAttempt).atLeast(0);
    // ShowInterstitial has two overloads, so the cast is needed to pick the one without
    // parameters.
    t.op("ShowInterstitial", static_cast<void (MaxSDKManager::*)()>(&MaxSDKManager::ShowInterstitial))
        .op("ShowRewardedAd", &MaxSDKManager::ShowRewardedAd)
        .op("ToggleBannerVisibility", &MaxSDKManager::ToggleBannerVisibility)
        .op("ToggleMRecVisibilityShow", &MaxSDKManager::ToggleMRecVisibilityShow)
        .op("ToggleMRecVisibilityHide", &MaxSDKManager::ToggleMRecVisibilityHide);
    // The delayed retries are scheduled by these names.
    t.op("LoadInterstitial", &MaxSDKManager::LoadInterstitial)
        .op("LoadRewardedAd", &MaxSDKManager::LoadRewardedAd)
        .op("LoadRewardedInterstitialAd", &MaxSDKManager::LoadRewardedInterstitialAd);
}

AdNetwork& MaxSDKManager::ads() const { return services(runtime()).ads(); }

template <class... A>
std::function<void(A...)> MaxSDKManager::handler(void (MaxSDKManager::*fn)(A...)) {
    // The lambda holds a Ref and looks it up at each event, since the network may keep the handler
    // longer than the manager lives. The argument types are deduced from the member function, so
    // one template serves both the two-argument events (loaded, hidden) and the three-argument
    // ones (failures, rewards).
    return [self = Ref<MaxSDKManager>(this), fn](A... args) {
        if (MaxSDKManager* m = self.get()) (m->*fn)(args...);
    };
}

double MaxSDKManager::retryDelaySeconds(std::int32_t failuresInARow) {
    // The clamp keeps the shift between 0 and 6, so a long run of failures can't shift past the
    // width of an int. For example, 3 failures give 1 << 3 = 8 s, 9 failures give 1 << 6 = 64 s,
    // and 0 gives 1 s.
    const std::int32_t exponent = std::clamp(failuresInARow, std::int32_t{0}, kMaxBackoffExponent);
    return static_cast<double>(1 << exponent);
}

// ---- single instance and start-up ----------------------------------------------------------

void MaxSDKManager::Awake() {
    // A second manager removes its whole game object and returns before touching `instance`, so
    // the reference keeps pointing at the first.
    if (instance) {
        runtime().Destroy(&gameObject());
        return;
    }
    instance = this;
    runtime().DontDestroyOnLoad(&gameObject());
}

void MaxSDKManager::Start() {
    // A later copy is only destroyed at the end of its first frame; it must not take over the
    // network's initialised handler before that.
    if (instance.get() != this) return;
    // No advert (and no ad network that may read the advertising identifier) while the
    // consent screen waits for the player's answer.
    if (PrivacyPolicy::awaitingConsent(runtime())) return;
    startNetwork();
}

void MaxSDKManager::Update() {
    // Picks up the start that Start put off while the consent screen was open. The started flag is
    // tested first, so once the network runs, the later frames skip the consent check. The
    // instance test keeps out a copy that is waiting to be destroyed.
    if (!networkStarted_ && instance.get() == this && !PrivacyPolicy::awaitingConsent(runtime())) startNetwork();
}

void MaxSDKManager::startNetwork() {
    // Set before the network is touched, so that nothing reached from the calls below can find it
    // false and start a second time.
    networkStarted_ = true;
    AdNetwork& net = ads();
    // Installed before initialize(), so the completion is caught even if it is reported during
    // that call.
    net.setInitializedHandler([self = Ref<MaxSDKManager>(this)] {
        if (MaxSDKManager* m = self.get()) m->OnSdkInitialized();
    });
    net.setSdkKey(MaxSdkKey);
    net.initialize();
}

void MaxSDKManager::OnSdkInitialized() {
    runtime().log().Log("Ad network initialised");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    // Creates the banner view, so it has to come before the toggle that asks for it to be shown.
    InitializeBannerAds();
    // With the flag still false this shows the banner.
    ToggleBannerVisibility();
    // Makes no show call; the MRec is requested separately through ToggleMRecVisibilityShow.
    InitializeMRecAds();
}

void MaxSDKManager::scheduleRetry(std::int32_t& counter, const char* loadOp) {
    // Stops at the largest value, as one more increment would overflow a signed integer. Counting
    // comes before the delay is worked out, so the first failure takes the counter from 0 to 1 and
    // waits 2 s, not 1 s.
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
    // Game time on purpose: retries hold while the game is frozen (time scale 0).
    Invoke(loadOp, retryDelaySeconds(counter));
}

// ---- interstitial ---------------------------------------------------------------------------

void MaxSDKManager::InitializeInterstitialAds() {
    AdEventHandlers h;
    h.loaded = handler(&MaxSDKManager::OnInterstitialLoadedEvent);
    h.loadFailed = handler(&MaxSDKManager::OnInterstitialFailedEvent);
    h.displayFailed = handler(&MaxSDKManager::InterstitialFailedToDisplayEvent);
    h.hidden = handler(&MaxSDKManager::OnInterstitialDismissedEvent);
    h.revenuePaid = handler(&MaxSDKManager::OnInterstitialRevenuePaidEvent);
    // The handlers go in before the first load, so that its outcome can't arrive unheard.
    ads().setEventHandlers(AdFormat::Interstitial, std::move(h));
    LoadInterstitial();
}

// Reached from four places: the set-up, a dismissal, a failed display and, by its registered name,
// the delayed retry.
void MaxSDKManager::LoadInterstitial() { ads().load(AdFormat::Interstitial, InterstitialAdUnitId); }

// Ends the run of failures: after five in a row (a 32 s wait), one good load brings the next
// failure's wait back to 2 s.
void MaxSDKManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { interstitialRetryAttempt = 0; }

void MaxSDKManager::OnInterstitialFailedEvent(const std::string&, const AdInfo&, const AdError&) {
    // The text must match the name registered in describe(), because the retry is found by name
    // and the compiler can't check it.
    scheduleRetry(interstitialRetryAttempt, "LoadInterstitial");
}

void MaxSDKManager::InterstitialFailedToDisplayEvent(const std::string&, const AdInfo&, const AdError&) {
    // Loads again at once, without back-off and without counting a failure; only if this new load
    // fails does the retry counter come into play.
    LoadInterstitial();
}

void MaxSDKManager::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) { LoadInterstitial(); }

void MaxSDKManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::ShowInterstitial() { ShowInterstitial(nullptr); }

void MaxSDKManager::ShowInterstitial(std::function<void()>) {
    // Loading a replacement isn't done here: the hidden and display-failed handlers see to it once
    // the ad is over.
    if (ads().isReady(AdFormat::Interstitial, InterstitialAdUnitId)) ads().show(AdFormat::Interstitial, InterstitialAdUnitId);
}

// Makes the same query as ShowInterstitial, so a caller can tell beforehand whether a request
// would be dropped.
bool MaxSDKManager::IsInterLoaded() { return ads().isReady(AdFormat::Interstitial, InterstitialAdUnitId); }

// ---- rewarded -------------------------------------------------------------------------------

void MaxSDKManager::InitializeRewardedAds() {
    AdEventHandlers h;
    h.loaded = handler(&MaxSDKManager::OnRewardedAdLoadedEvent);
    h.loadFailed = handler(&MaxSDKManager::OnRewardedAdFailedEvent);
    h.displayFailed = handler(&MaxSDKManager::OnRewardedAdFailedToDisplayEvent);
    h.displayed = handler(&MaxSDKManager::OnRewardedAdDisplayedEvent);
    h.clicked = handler(&MaxSDKManager::OnRewardedAdClickedEvent);
    h.hidden = handler(&MaxSDKManager::OnRewardedAdDismissedEvent);
    // The only handler that pays; displaying, clicking or dismissing the ad grants nothing by
    // itself.
    h.receivedReward = handler(&MaxSDKManager::OnRewardedAdReceivedRewardEvent);
    h.revenuePaid = handler(&MaxSDKManager::OnRewardedAdRevenuePaidEvent);
    ads().setEventHandlers(AdFormat::Rewarded, std::move(h));
    LoadRewardedAd();
}

void MaxSDKManager::LoadRewardedAd() { ads().load(AdFormat::Rewarded, RewardedAdUnitId); }

void MaxSDKManager::ShowRewardedAd() {
    // Leaves the reward flags unread; they are looked at only when the payout event arrives.
    if (ads().isReady(AdFormat::Rewarded, RewardedAdUnitId)) ads().show(AdFormat::Rewarded, RewardedAdUnitId);
}

void MaxSDKManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { rewardedRetryAttempt = 0; }

void MaxSDKManager::OnRewardedAdFailedEvent(const std::string&, const AdInfo&, const AdError&) {
    // Each full-screen format has its own counter, so failed rewarded loads don't lengthen the
    // wait for interstitials.
    scheduleRetry(rewardedRetryAttempt, "LoadRewardedAd");
}

void MaxSDKManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdInfo&, const AdError&) {
    LoadRewardedAd();
}

void MaxSDKManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

// Loads the next ad whether or not this one paid out, since the reward comes through its own
// event.
void MaxSDKManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) { LoadRewardedAd(); }

void MaxSDKManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdInfo&, const AdReward&) {
    // The reward's label and amount are the network's; the game pays by its own flags.
    StoredSettings& s = runtime().settings();
    // Only the key's presence counts, not its value. It is tested first, so with both flags set
    // the player gets the skip and GetCoins stays at 1 for a later payout.
    if (s.HasKey(keys::Skiplvl)) {
        // No upper bound: a skip past the last level still raises the progress (the sum is
        // only kept from overflowing).
        const int before = s.GetInt(keys::SavedQuest);
        s.SetInt(keys::SavedQuest, before < std::numeric_limits<int>::max() ? before + 1 : before);
        // Reads the value back after the write, so the event carries the raised progress: 4 before
        // the skip is reported as 5.
        AnalyticsEvents::levelSkipped(runtime(), s.GetInt(keys::SavedQuest));
        // Uses up the offer; if the key stayed, the next payout would skip another level.
        s.DeleteKey(keys::Skiplvl);
        runtime().LoadScene("VirirLevelScene");
    } else if (s.GetInt(keys::GetCoins) == 1) {
        stored::addCoins(s, kRewardCoins);
        // Clears the request so the next payout doesn't add the coins again; any value other than
        // 1 fails the test above.
        s.SetInt(keys::GetCoins, 0);
    }
    // Set on every payout, even when neither flag selected a reward.
    s.SetInt(keys::WatchYes, 1);
}

void MaxSDKManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    runtime().log().Log("Rewarded ad revenue paid");
}

// ---- rewarded interstitial ------------------------------------------------------------------

void MaxSDKManager::InitializeRewardedInterstitialAds() {
    AdEventHandlers h;
    h.loaded = handler(&MaxSDKManager::OnRewardedInterstitialAdLoadedEvent);
    h.loadFailed = handler(&MaxSDKManager::OnRewardedInterstitialAdFailedEvent);
    h.displayFailed = handler(&MaxSDKManager::OnRewardedInterstitialAdFailedToDisplayEvent);
    h.displayed = handler(&MaxSDKManager::OnRewardedInterstitialAdDisplayedEvent);
    h.clicked = handler(&MaxSDKManager::OnRewardedInterstitialAdClickedEvent);
    h.hidden = handler(&MaxSDKManager::OnRewardedInterstitialAdDismissedEvent);
    h.receivedReward = handler(&MaxSDKManager::OnRewardedInterstitialAdReceivedRewardEvent);
    h.revenuePaid = handler(&MaxSDKManager::OnRewardedInterstitialAdRevenuePaidEvent);
    // Follows the same order as the other full-screen formats: handlers first, then the first
    // load.
    ads().setEventHandlers(AdFormat::RewardedInterstitial, std::move(h));
    LoadRewardedInterstitialAd();
}

void MaxSDKManager::LoadRewardedInterstitialAd() {
    ads().load(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId);
}

void MaxSDKManager::ShowRewardedInterstitialAd() {
    if (ads().isReady(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId))
        ads().show(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId);
}

void MaxSDKManager::OnRewardedInterstitialAdLoadedEvent(const std::string&, const AdInfo&) {
    rewardedInterstitialRetryAttempt = 0;
}

void MaxSDKManager::OnRewardedInterstitialAdFailedEvent(const std::string&, const AdInfo&, const AdError&) {
    // Uses this format's own counter and load name, so its back-off runs apart from that of the
    // ordinary rewarded ads.
    scheduleRetry(rewardedInterstitialRetryAttempt, "LoadRewardedInterstitialAd");
}

void MaxSDKManager::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&, const AdInfo&, const AdError&) {
    LoadRewardedInterstitialAd();
}

void MaxSDKManager::OnRewardedInterstitialAdDisplayedEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::OnRewardedInterstitialAdClickedEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::OnRewardedInterstitialAdDismissedEvent(const std::string&, const AdInfo&) {
    LoadRewardedInterstitialAd();
}

// Empty, so a payout of this format grants nothing and leaves the stored reward flags as they are.
void MaxSDKManager::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const AdInfo&, const AdReward&) {}

void MaxSDKManager::OnRewardedInterstitialAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

// ---- banner and MRec ------------------------------------------------------------------------

void MaxSDKManager::InitializeBannerAds() {
    // Banner failures are ignored: the view is never reloaded or re-created.
    AdEventHandlers h;
    h.loaded = handler(&MaxSDKManager::OnBannerAdLoadedEvent);
    h.loadFailed = handler(&MaxSDKManager::OnBannerAdFailedEvent);
    h.clicked = handler(&MaxSDKManager::OnBannerAdClickedEvent);
    h.revenuePaid = handler(&MaxSDKManager::OnBannerAdRevenuePaidEvent);
    ads().setEventHandlers(AdFormat::Banner, std::move(h));
    // Unlike the full-screen formats, there is no load call here; creating the view is the only
    // request made.
    ads().createBanner(BannerAdUnitId, AdPosition::TopCenter);
}

void MaxSDKManager::ToggleBannerVisibility() {
    // Starting from false, the first call shows the banner, the second hides it and the third
    // shows it again.
    if (isBannerShowing) {
        ads().hideBanner(BannerAdUnitId);
    } else {
        ads().showBanner(BannerAdUnitId);
        runtime().log().Log("show banner");
    }
    // Flips also before the banner exists, so visibility follows the parity of all calls.
    isBannerShowing = !isBannerShowing;
}

void MaxSDKManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {}
void MaxSDKManager::OnBannerAdFailedEvent(const std::string&, const AdInfo&, const AdError&) {}
void MaxSDKManager::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {}
void MaxSDKManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::InitializeMRecAds() {
    AdEventHandlers h;
    h.loaded = handler(&MaxSDKManager::OnMRecAdLoadedEvent);
    h.loadFailed = handler(&MaxSDKManager::OnMRecAdFailedEvent);
    h.clicked = handler(&MaxSDKManager::OnMRecAdClickedEvent);
    h.revenuePaid = handler(&MaxSDKManager::OnMRecAdRevenuePaidEvent);
    // Registered before createMRec, so events from the new view already have their handlers.
    ads().setEventHandlers(AdFormat::MRec, std::move(h));
    ads().createMRec(MRecAdUnitId, AdPosition::CenterLeft);
}

void MaxSDKManager::ToggleMRecVisibilityShow() {
    if (isMRecShowing) return;
    runtime().log().Log("show");
    ads().showMRec(MRecAdUnitId);
}

void MaxSDKManager::ToggleMRecVisibilityHide() {
    runtime().log().Log("hide");
    // Sent without a check: hiding neither reads nor changes isMRecShowing, so repeated calls each
    // reach the network.
    ads().hideMRec(MRecAdUnitId);
}

void MaxSDKManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {}
// Does nothing on failure: this format has no retry counter and no load operation to schedule.
void MaxSDKManager::OnMRecAdFailedEvent(const std::string&, const AdInfo&, const AdError&) {}
void MaxSDKManager::OnMRecAdClickedEvent(const std::string&, const AdInfo&) {}
void MaxSDKManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

void MaxSDKManager::TrackAdRevenue(const AdInfo&) {}

}  // namespace scope
