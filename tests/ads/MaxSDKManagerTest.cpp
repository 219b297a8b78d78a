// The ad manager against the local ad network: back-off of failed loads, the reward
// hand-over through the stored settings, banner and MRec visibility, and the one manager
// that survives scene loads.
#include <optional>

#include "AdsFixture.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

// SetUp only writes the scenes. Each test starts the runtime itself with startWithServices, and
// sets fills, latencies and rewards after that call, because it builds a new services system and
// drops the old one with its settings.
class AdManager : public AdsFixture {
protected:
    void SetUp() override { defaultScenes(); }
};

// ---- keeping full-screen ads loaded ---------------------------------------------------------

struct BackoffCase {
    AdFormat format;
    // A pointer to member, so one test body can read whichever retry counter belongs to the format
    // under test.
    std::int32_t MaxSDKManager::*counter;
    friend void PrintTo(const BackoffCase& c, std::ostream* os) { *os << toString(c.format); }
};

class AdBackoff : public AdManager, public ::testing::WithParamInterface<BackoffCase> {
protected:
    // Steps frames until the format's failure counter moves; returns the game time then.
    std::optional<double> nextCounterChange(double limitSeconds) {
        // A change in either direction ends the search: a failed load raises the counter and a
        // successful one puts it back to 0, so the same helper times both.
        const std::int32_t before = manager()->*GetParam().counter;
        // The limit must exceed the wait expected: 100 s covers the longest one, 64 s plus a
        // frame.
        for (double t = 0; t < limitSeconds; t += kFrame) {
            frames(1, kFrame);
            if (manager()->*GetParam().counter != before) return rt->time().time;
        }
        return std::nullopt;
    }
};

TEST_P(AdBackoff, FailedLoadsWaitDoublingUpToSixtyFourSecondsAndALoadResetsTheWait) {
    const AdFormat format = GetParam().format;
    startWithServices("Ads");
    // Answers come at once, so a retry's failure arrives one frame after the retry is sent.
    ads().setLoadLatency(format, 0);
    // Set before any frame has run, so the very first load fails too and the counter climbs from 0
    // without a break.
    ads().setFill(format, AdFill::never());

    std::vector<double> failures;
    for (int i = 0; i < 8; ++i) {
        auto at = nextCounterChange(100);
        ASSERT_TRUE(at) << "failure " << i + 1 << " never came";
        failures.push_back(*at);
    }
    std::vector<double> waits;
    // Each gap holds the wait plus the one frame the failure takes to arrive, so a gap of 2.25 s
    // is a wait of 2 s. Quarter seconds are exact in binary, which lets these doubles be compared
    // for equality.
    for (size_t i = 1; i < failures.size(); ++i) waits.push_back(failures[i] - failures[i - 1] - kFrame);
    // Eight failures give seven gaps. The wait after failure n is 2 to the power n seconds, held
    // at 64 from the sixth on: the seventh would give 128 but waits 64, while the counter itself
    // runs on to 8.
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_EQ(manager()->*GetParam().counter, 8);

    // The next retry (64 s on) fills: the counter goes back to 0.
    ads().setFill(format, AdFill::always());
    auto reset = nextCounterChange(100);
    ASSERT_TRUE(reset);
    EXPECT_EQ(*reset - failures.back() - kFrame, 64);
    EXPECT_EQ(manager()->*GetParam().counter, 0);
    EXPECT_TRUE(ads().isReady(format, format == AdFormat::Interstitial ? "inter-1" : "rewarded-1"));

    // Showing and closing reloads at once; that load fails and the wait starts over at 2 s.
    ads().setFill(format, AdFill::never());
    if (format == AdFormat::Interstitial)
        manager()->ShowInterstitial();
    else
        manager()->ShowRewardedAd();
    ASSERT_EQ(ads().shownFormat(), format);
    // False closes the ad without earning its reward, so the rewarded format pays nothing here and
    // both formats go through the reload alone.
    ads().closeShown(false);
    // The counter stands at 0, so these two changes are failures 1 and 2. They come 2.25 s apart,
    // where a wait that had not been reset would outlast the 10 s limit.
    auto first = nextCounterChange(10);
    auto second = nextCounterChange(10);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*second - *first - kFrame, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdBackoff,
                         ::testing::Values(BackoffCase{AdFormat::Interstitial, &MaxSDKManager::interstitialRetryAttempt},
                                           BackoffCase{AdFormat::Rewarded, &MaxSDKManager::rewardedRetryAttempt}),
                         [](const auto& info) { return info.param.format == AdFormat::Interstitial ? "Interstitial" : "Rewarded"; });

TEST_F(AdManager, RetriesWaitInGameTimeAndHoldWhileTheGameIsFrozen) {
    startWithServices("Ads");
    ads().setFill(AdFormat::Interstitial, AdFill::never());
    ads().setLoadLatency(AdFormat::Interstitial, 0);
    // The first failure falls within this second and its retry is due 2 s after it, so the freeze
    // below catches the wait half-way.
    run(1.0);
    ASSERT_EQ(manager()->interstitialRetryAttempt, 1);
    rt->time().setTimeScale(0, "test");
    run(30);
    EXPECT_EQ(manager()->interstitialRetryAttempt, 1) << "a 2 s retry ran with game time frozen";
    rt->time().setTimeScale(1, "test");
    // At most 2 s of the wait are left and the failure takes a frame more, so 2.5 s is enough. The
    // wait after that is 4 s, so the counter cannot reach 3.
    run(2.5);
    EXPECT_EQ(manager()->interstitialRetryAttempt, 2);
}

TEST_F(AdManager, StartUpKeepsOneOfEachFullScreenAdReadyAndNeverStartsTheRewardedInterstitial) {
    startWithServices("Ads");
    EXPECT_FALSE(ads().isInitialized()) << "initialised before the manager's first frame";
    runUntilLoaded();
    EXPECT_EQ(countLogged("Ad network initialised"), 1);
    EXPECT_TRUE(manager()->IsInterLoaded());
    EXPECT_TRUE(ads().isReady(AdFormat::Rewarded, "rewarded-1"));
    // The scene sets no id for this format, so the manager's own value is asked for.
    EXPECT_FALSE(ads().isReady(AdFormat::RewardedInterstitial, manager()->RewardedInterstitialAdUnitId));
    EXPECT_EQ(ads().bannerPosition(), AdPosition::TopCenter);
    // The two views are the banner and the MRec. The banner sits at the top centre, so the one at
    // index 1 is the MRec.
    ASSERT_EQ(ads().views().size(), 2u);
    EXPECT_EQ(ads().views()[1].position, AdPosition::CenterLeft);
    EXPECT_FALSE(ads().mrecVisible()) << "the MRec is created hidden";
}

// ---- requests with nothing ready ------------------------------------------------------------

TEST_F(AdManager, AShowWithNothingReadyIsDroppedAndThePendingSkipPaysOnTheNextReward) {
    startWithServices("Ads");
    ads().setFill(AdFormat::Rewarded, AdFill::never());
    ads().setFill(AdFormat::Interstitial, AdFill::never());
    runUntilLoaded();
    // Both flags are pending together: the late payout has to use up the skip and leave the coin
    // flag as it is.
    store().SetInt(keys::Skiplvl, 1);
    store().SetInt(keys::GetCoins, 1);
    const size_t linesBefore = rt->log().lines().size();

    manager()->ShowRewardedAd();
    manager()->ShowInterstitial();
    run(0.5);
    EXPECT_FALSE(ads().shownFormat());
    EXPECT_EQ(rt->log().lines().size(), linesBefore) << "a dropped request writes nothing";
    EXPECT_TRUE(store().HasKey(keys::Skiplvl));
    EXPECT_EQ(store().GetInt(keys::GetCoins), 1);

    // A later rewarded ad, whoever asks for it, pays the skip left pending.
    ads().setFill(AdFormat::Rewarded, AdFill::always());
    // The retry is due within 2 s and its load takes half a second, so five seconds leave an ad
    // ready.
    run(5);
    manager()->ShowRewardedAd();
    ASSERT_EQ(ads().shownFormat(), AdFormat::Rewarded);
    ads().closeShown(true);
    run(0.5);
    EXPECT_FALSE(store().HasKey(keys::Skiplvl));
    // The progress was not stored in this test, so it counts from 0 and the skip makes it 1.
    EXPECT_EQ(store().GetInt(keys::SavedQuest), 1);
    EXPECT_EQ(store().GetInt(keys::GetCoins), 1);
}

// ---- the reward ------------------------------------------------------------------------------

struct PayoutCase {
    const char* name;
    bool skip;
    int getCoins;
    // The amount the network names for its reward, varied to show that the payout does not depend
    // on it.
    int networkAmount;
    // Expected afterwards:
    int savedQuest, totalScore, getCoinsAfter;
    friend void PrintTo(const PayoutCase& c, std::ostream* os) { *os << c.name; }
};

class AdPayout : public AdManager, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(AdPayout, TheFlagsChooseTheRewardAndCoinsAreAlwaysAHundred) {
    const PayoutCase& c = GetParam();
    startWithServices("Ads");
    ads().setReward("coins", c.networkAmount);
    runUntilLoaded();
    // Starting values that make each payout visible: a skip turns 11 into 12, coins turn 250 into
    // 350.
    store().SetInt(keys::SavedQuest, 11);
    store().SetInt(keys::TotalScore, 250);
    // Left unset when there is no skip, since the check below goes by the key's presence, not its
    // value.
    if (c.skip) store().SetInt(keys::Skiplvl, 1);
    store().SetInt(keys::GetCoins, c.getCoins);
    MaxSDKManager* first = manager();

    manager()->ShowRewardedAd();
    ASSERT_EQ(ads().shownFormat(), AdFormat::Rewarded);
    ads().closeShown(true);
    frames(2, kFrame);  // the reward, then the scene load it asked for

    EXPECT_EQ(store().GetInt(keys::SavedQuest), c.savedQuest);
    EXPECT_EQ(store().GetInt(keys::TotalScore), c.totalScore);
    EXPECT_EQ(store().GetInt(keys::GetCoins), c.getCoinsAfter);
    EXPECT_FALSE(store().HasKey(keys::Skiplvl));
    // The watch is recorded in every case, even when neither flag pays anything.
    EXPECT_EQ(store().GetInt(keys::WatchYes), 1);
    // Only a skip asks for the level select; with coins or no reward the scene stays.
    EXPECT_EQ(rt->activeScene(), c.skip ? "VirirLevelScene" : "Ads");
    EXPECT_EQ(manager(), first) << "the manager survives the load";

    if (c.skip) {
        // Both skip events carry the raised progress, the second service first.
        ASSERT_EQ(events().size(), 2u);
        EXPECT_EQ(events()[0].service, AnalyticsServiceId::Second);
        EXPECT_EQ(events()[0].name, "Level_Mode");
        EXPECT_EQ(events()[0].params, (AnalyticsParamList{{"Skip_Level_No", std::int64_t{12}}}));
        EXPECT_EQ(events()[1].service, AnalyticsServiceId::Analytics);
        EXPECT_EQ(events()[1].name, "Skip_Level_No");
        EXPECT_EQ(events()[1].params, (AnalyticsParamList{{"Level_Skip", std::int64_t{12}}}));
    } else {
        EXPECT_TRUE(events().empty());
    }
    // The ad is loaded again after it closed.
    run(1);
    EXPECT_TRUE(ads().isReady(AdFormat::Rewarded, "rewarded-1"));
}

// The skip flag outranks the coin flag, and the coin flag pays only when it is exactly 1: a 2 pays
// nothing and stays 2. Network amounts of 0, 1 and 500 all end at 250 + 100 = 350.
INSTANTIATE_TEST_SUITE_P(
    Flags, AdPayout,
    ::testing::Values(
        // A skip past the last level (11) still raises the progress, pays nothing and leaves
        // a pending coin reward pending.
        PayoutCase{"SkipWinsOverCoins", true, 1, 1, 12, 250, 1},
        PayoutCase{"SkipAlone", true, 0, 1, 12, 250, 0},
        PayoutCase{"Coins", false, 1, 1, 11, 350, 0},
        PayoutCase{"CoinsIgnoreTheNetworkAmount", false, 1, 500, 11, 350, 0},
        PayoutCase{"CoinsWithAZeroAmount", false, 1, 0, 11, 350, 0},
        PayoutCase{"NoFlagOnlyRecordsTheWatch", false, 0, 7, 11, 250, 0},
        PayoutCase{"CoinFlagMustBeOne", false, 2, 1, 11, 250, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdManager, ClosingARewardedAdEarlyOnlyReloadsIt) {
    startWithServices("Ads");
    runUntilLoaded();
    // With both flags pending, a payout made by mistake would show in the progress, the flags, the
    // watch mark or the events.
    store().SetInt(keys::Skiplvl, 1);
    store().SetInt(keys::GetCoins, 1);
    manager()->ShowRewardedAd();
    ASSERT_EQ(ads().shownFormat(), AdFormat::Rewarded);
    // An ad on screen is used up; the format is ready again only after the reload that follows the
    // close.
    EXPECT_FALSE(ads().isReady(AdFormat::Rewarded, "rewarded-1"));
    ads().closeShown(false);
    run(1);
    EXPECT_TRUE(store().HasKey(keys::Skiplvl));
    EXPECT_EQ(store().GetInt(keys::GetCoins), 1);
    EXPECT_FALSE(store().HasKey(keys::WatchYes));
    EXPECT_EQ(store().GetInt(keys::SavedQuest), 0);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(rt->activeScene(), "Ads");
    EXPECT_TRUE(ads().isReady(AdFormat::Rewarded, "rewarded-1"));
}

TEST_F(AdManager, RevenueOfARewardedAdIsLoggedAndNothingElse) {
    startWithServices("Ads");
    runUntilLoaded();
    // The interstitial is shown, closed and given a second to settle first, so a revenue line
    // caused by it would already be counted.
    manager()->ShowInterstitial();
    ASSERT_EQ(ads().shownFormat(), AdFormat::Interstitial);
    ads().closeShown(true);
    run(1);
    EXPECT_EQ(countLogged("Rewarded ad revenue paid"), 0);
    manager()->ShowRewardedAd();
    // The ad is still open here: the revenue line comes with the showing and does not wait for the
    // close or the reward.
    run(0.25);
    EXPECT_EQ(countLogged("Rewarded ad revenue paid"), 1);
    EXPECT_TRUE(events().empty());
}

// ---- banner and MRec --------------------------------------------------------------------------

TEST_F(AdManager, BannerVisibilityFollowsTheParityOfEveryToggleIncludingThoseBeforeStartUp) {
    struct Case {
        int before, after;  // toggles before initialisation and after it
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{0, 1}, Case{0, 2}, Case{1, 1}, Case{3, 4}}) {
        SCOPED_TRACE("toggles before " + std::to_string(c.before) + ", after " + std::to_string(c.after));
        // A fresh run for each case, so toggles of the case before do not shift the parity.
        startWithServices("Ads");
        // No frame has run yet, so these toggles reach the manager before the network is
        // initialised, and they must still count.
        for (int i = 0; i < c.before; ++i) manager()->ToggleBannerVisibility();
        runUntilLoaded();
        for (int i = 0; i < c.after; ++i) manager()->ToggleBannerVisibility();
        // The start-up itself toggles once.
        const bool odd = (c.before + 1 + c.after) % 2 == 1;
        EXPECT_EQ(ads().bannerVisible(), odd);
        EXPECT_EQ(manager()->isBannerShowing, odd);
        // Odd toggles show and even ones hide, so n toggles show the banner (n + 1) / 2 times,
        // rounded down. Three before and four after make 8 with the start-up's own: 4 shows, and
        // the banner ends hidden.
        EXPECT_EQ(countLogged("show banner"), (c.before + 1 + c.after + 1) / 2);
    }
}

TEST_F(AdManager, MRecShowsOnEveryShowRequestAndHidesOnEveryHide) {
    startWithServices("Ads");
    runUntilLoaded();
    manager()->ToggleMRecVisibilityShow();
    EXPECT_TRUE(ads().mrecVisible());
    manager()->ToggleMRecVisibilityHide();
    manager()->ToggleMRecVisibilityShow();
    // A second show in a row is not a toggle: the MRec stays visible, and the request is logged
    // like the others, which makes three.
    manager()->ToggleMRecVisibilityShow();
    EXPECT_TRUE(ads().mrecVisible());
    EXPECT_FALSE(manager()->isMRecShowing);
    EXPECT_EQ(countLogged("show"), 3);
    manager()->ToggleMRecVisibilityHide();
    manager()->ToggleMRecVisibilityHide();
    EXPECT_FALSE(ads().mrecVisible());
    EXPECT_EQ(countLogged("hide"), 3);
}

// ---- one manager for the run ------------------------------------------------------------------

TEST_F(AdManager, AManagerInALaterSceneRemovesItselfAndTheFirstKeepsItsIds) {
    startWithServices("Ads");
    runUntilLoaded();
    MaxSDKManager* first = manager();
    rt->LoadScene("Menu");
    run(2);
    ASSERT_EQ(rt->activeScene(), "Menu");
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(rt->FindObjectsOfType<MaxSDKManager>().size(), 1u);
    EXPECT_EQ(find("/Ads2"), nullptr);
    EXPECT_NE(find("/Ads"), nullptr);
    EXPECT_EQ(first->InterstitialAdUnitId, "inter-1");
    EXPECT_FALSE(logContains("called again")) << "the copy started the network a second time";
    // The first manager's ids end in 1 and the copy's in 2, so the last character tells whose view
    // it is.
    for (const AdViewState& v : ads().views()) EXPECT_EQ(v.adUnit.back(), '1') << v.adUnit;

    // The first manager's ads are the ones shown.
    first->ShowRewardedAd();
    EXPECT_EQ(ads().shownFormat(), AdFormat::Rewarded);
    // Set after the ad has opened, and it still pays: the flag is read when the reward comes, not
    // when the ad is asked for.
    store().SetInt(keys::GetCoins, 1);
    ads().closeShown(true);
    run(0.25);
    EXPECT_EQ(store().GetInt(keys::TotalScore), 100);
}

TEST_F(AdManager, TheIdsAreNeverWrittenToTheLog) {
    startWithServices("Ads");
    // Failing loads add the lines of the failure path to the log searched below, and the 5 s run
    // at the end leaves time for a retry as well.
    ads().setFill(AdFormat::Interstitial, AdFill::never());
    runUntilLoaded();
    manager()->ShowRewardedAd();
    ads().closeShown(true);
    manager()->ToggleBannerVisibility();
    manager()->ToggleMRecVisibilityShow();
    run(5);
    for (const std::string& line : rt->log().lines()) {
        for (const char* id : {"key-1", "inter-1", "rewarded-1", "banner-1", "mrec-1"})
            EXPECT_EQ(line.find(id), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace scope::test
