/*
 * Drives a LocalAdNetwork by hand through simulated time and checks which ad events come out, in
 * what order and at which update. The fixture owns the clock, the network, a captured log and a
 * Recorder whose handlers turn callbacks into short text lines. A typical test initialises, issues
 * requests, moves the clock with advance() and compares the lines returned by take(). Requests
 * change state such as readiness or the shown ad at once, while their events wait for a later
 * update(), so many tests check both sides of that step. The last tests cover log contents,
 * refused input and the text form of AdFill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/LocalAdNetwork.h"

namespace scope {
namespace {

constexpr AdFormat kAllFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                                    AdFormat::Banner, AdFormat::MRec};

// Records every event as "<event> <format> <adUnit>" plus the details tests look at.
struct Recorder {
    std::vector<std::string> events;
    std::vector<AdError> errors;
    std::vector<AdReward> rewards;
    std::vector<AdInfo> infos;

    void attach(LocalAdNetwork& net) {
        for (AdFormat f : kAllFormats) {
            AdEventHandlers h;
            // The closures hold the Recorder's address, so a Recorder must stay where it is while
            // the network can still call them. Assigning a fresh Recorder over an attached one is
            // fine, because the address does not change.
            auto tag = [this](const char* what, const std::string& unit, const AdInfo& info) {
                // The format text comes from the info passed to the callback, not from the loop
                // variable, so an event delivered with the wrong format shows up as a wrong line.
                events.push_back(std::string(what) + " " + std::string(toString(info.format)) + " " + unit);
                infos.push_back(info);
            };
            h.loaded = [tag](const std::string& u, const AdInfo& i) { tag("loaded", u, i); };
            h.loadFailed = [this, tag](const std::string& u, const AdInfo& i, const AdError& e) {
                tag("loadFailed", u, i);
                errors.push_back(e);
            };
            h.displayFailed = [this, tag](const std::string& u, const AdInfo& i, const AdError& e) {
                tag("displayFailed", u, i);
                errors.push_back(e);
            };
            h.displayed = [tag](const std::string& u, const AdInfo& i) { tag("displayed", u, i); };
            h.clicked = [tag](const std::string& u, const AdInfo& i) { tag("clicked", u, i); };
            h.hidden = [tag](const std::string& u, const AdInfo& i) { tag("hidden", u, i); };
            h.receivedReward = [this, tag](const std::string& u, const AdInfo& i, const AdReward& r) {
                tag("reward", u, i);
                rewards.push_back(r);
            };
            h.revenuePaid = [tag](const std::string& u, const AdInfo& i) { tag("revenue", u, i); };
            net.setEventHandlers(f, std::move(h));
        }
    }
    // Empties the event lines and nothing else: errors, rewards and infos keep growing. A test
    // that indexes those from the start has to clear them itself or start from a new Recorder.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Lines = std::vector<std::string>;

LocalAdNetworkSettings testSettings() {
    LocalAdNetworkSettings s;
    s.initLatencySeconds = 0.5;
    // Indexed by the AdFormat value, so index 1 is Rewarded. The longest entry is 1.5 s, which
    // loadNow() relies on when it steps the clock by 2.0 s.
    s.loadLatencySeconds = {1.0, 1.5, 1.5, 0.5, 0.5};
    return s;
}

class AdNetworkTest : public ::testing::Test {
protected:
    // The sink prefixes the level and appends to `log`. It can run while the network is still
    // being constructed, since bad settings are reported from the constructor.
    AdNetworkTest() : net(testSettings(), [this](ServiceLogLevel level, const std::string& line) {
        log.push_back(std::string(toString(level)) + ": " + line);
    }) {
        rec.attach(net);
    }

    // Initialised at t = 0.5; the clock is then at `t`.
    void initialise() {
        // The key has to be set before initialize(), which returns false without one. The
        // assertions below leave this helper but not the calling test, which carries on after such
        // a failure.
        net.setSdkKey("key");
        ASSERT_TRUE(net.initialize());
        // An absolute time, not a step. It equals the 0.5 s start latency, so initialise() has to
        // run while the clock is still at 0.
        advance(0.5);
        ASSERT_TRUE(net.isInitialized());
    }
    // Takes an absolute time and remembers it, so tests write advance(t + step) to move on.
    // Calling net.update() directly leaves `t` behind.
    void advance(double to) {
        t = to;
        net.update(t);
    }
    // Loads and delivers the result, leaving the clock after the format's latency.
    void loadNow(AdFormat f, const std::string& unit) {
        net.load(f, unit);
        // Delivers whatever else falls due in those 2 s as well, not just this load.
        advance(t + 2.0);
    }

    // Declared before `net` because members are constructed in this order and destroyed in
    // reverse: the log sink needs a live vector from the network's constructor onwards.
    std::vector<std::string> log;
    LocalAdNetwork net;
    Recorder rec;
    double t = 0.0;
};

TEST_F(AdNetworkTest, InitialiseNeedsKeyAndArrivesOnceAfterLatency) {
    int initialised = 0;
    net.setInitializedHandler([&] { ++initialised; });

    EXPECT_FALSE(net.initialize());
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("setSdkKey"), std::string::npos) << log.back();
    // Besides showing that the refused call queued nothing, this moves the network's clock to 5.0.
    // The accepted initialize() below is therefore due at 5.0 + 0.5 = 5.5, which is why 5.49 is
    // still too early.
    net.update(5.0);
    EXPECT_EQ(initialised, 0);
    EXPECT_FALSE(net.isInitialized());

    net.setSdkKey("key");
    ASSERT_TRUE(net.initialize());
    EXPECT_EQ(initialised, 0);  // never from inside the call
    net.update(5.49);
    EXPECT_EQ(initialised, 0);
    net.update(5.5);
    EXPECT_EQ(initialised, 1);
    EXPECT_TRUE(net.isInitialized());
    // A repeated call after success must not schedule a second notification, even when the clock
    // then runs far ahead.
    net.initialize();
    net.update(100.0);
    EXPECT_EQ(initialised, 1);

    log.clear();
    // A key set after initialisation leaves exactly one log line, which says that it belongs
    // before initialize().
    net.setSdkKey("other");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("before initialize"), std::string::npos) << log[0];
}

TEST_F(AdNetworkTest, LoadBeforeInitialisedFails) {
    net.setSdkKey("key");
    net.initialize();
    net.load(AdFormat::Interstitial, "inter");
    // At 0.1 the 0.5 s start latency has not passed, so the network is still not initialised. The
    // failure arrives here without waiting for the 1.0 s interstitial load latency.
    advance(0.1);
    EXPECT_EQ(rec.take(), Lines{"loadFailed interstitial inter"});
    EXPECT_EQ(rec.errors.at(0).code, AdErrorCode::NotInitialized);
}

TEST_F(AdNetworkTest, FillAlwaysAndNeverForEveryFormat) {
    initialise();
    for (AdFormat f : kAllFormats) {
        SCOPED_TRACE(std::string(toString(f)));
        // Starts each format with empty lists, so that at(0) below means the first info or error
        // of this format.
        rec = Recorder{};
        rec.attach(net);
        ASSERT_TRUE(net.setFill(f, AdFill::always()));
        loadNow(f, "a");
        EXPECT_EQ(rec.take(), Lines{"loaded " + std::string(toString(f)) + " a"});
        EXPECT_TRUE(net.isReady(f, "a"));
        EXPECT_EQ(rec.infos.at(0).networkName, "local");

        ASSERT_TRUE(net.setFill(f, AdFill::never()));
        loadNow(f, "b");
        EXPECT_EQ(rec.take(), Lines{"loadFailed " + std::string(toString(f)) + " b"});
        EXPECT_EQ(rec.errors.at(0).code, AdErrorCode::NoFill);
        EXPECT_FALSE(net.isReady(f, "b"));
        // The failed load of "b" and the new fill setting leave the ad already loaded for "a"
        // untouched: readiness is kept per ad unit.
        EXPECT_TRUE(net.isReady(f, "a"));
    }
}

TEST_F(AdNetworkTest, LoadOutcomeWaitsForLatencyThenArrivesOnce) {
    initialise();
    advance(1.0);
    net.load(AdFormat::Rewarded, "r");  // latency 1.5 s: due at 2.5
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(net.isReady(AdFormat::Rewarded, "r"));
    advance(2.49);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(net.isReady(AdFormat::Rewarded, "r"));
    advance(2.5);
    EXPECT_EQ(rec.take(), Lines{"loaded rewarded r"});
    EXPECT_TRUE(net.isReady(AdFormat::Rewarded, "r"));
    advance(10.0);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(net.pendingEventCount(), 0u);
}

TEST_F(AdNetworkTest, ZeroLatencyStillWaitsForTheNextUpdate) {
    initialise();
    net.setLoadLatency(AdFormat::Interstitial, 0.0);
    net.load(AdFormat::Interstitial, "i");
    EXPECT_TRUE(rec.events.empty());
    advance(t);  // same time, later frame
    EXPECT_EQ(rec.take(), Lines{"loaded interstitial i"});
}

TEST_F(AdNetworkTest, EventsQueuedByHandlersWaitForTheNextUpdate) {
    initialise();
    net.setFill(AdFormat::Interstitial, AdFill::never());
    net.setLoadLatency(AdFormat::Interstitial, 0.0);
    int failures = 0;
    AdEventHandlers h;
    // A game that retries at once on failure must not spin inside one update.
    h.loadFailed = [&](const std::string& unit, const AdInfo&, const AdError&) {
        ++failures;
        // With zero latency this retry is due immediately. If update() kept draining until nothing
        // was due, the never-filling load would loop forever; instead the retry waits, giving one
        // failure per frame.
        net.load(AdFormat::Interstitial, unit);
    };
    // Replaces the recorder's handlers for this format, so `rec` sees no interstitial events in
    // this test.
    net.setEventHandlers(AdFormat::Interstitial, h);
    net.load(AdFormat::Interstitial, "i");
    for (int frame = 1; frame <= 3; ++frame) {
        advance(t + 0.016);
        EXPECT_EQ(failures, frame);
    }
}

TEST_F(AdNetworkTest, HandlerMayReplaceItsOwnHandlers) {
    initialise();
    int calls = 0;
    AdEventHandlers h;
    // The captured string makes the closure own heap memory, so a handler destroyed while
    // running shows up under the address sanitizer.
    h.loaded = [this, &calls, owned = std::string(64, 'x')](const std::string&, const AdInfo&) {
        net.setEventHandlers(AdFormat::Interstitial, {});
        // Reads the captured string after the handlers were replaced, so the running closure has
        // to outlive its own removal. 64 / 64 adds 1 for each call.
        calls += static_cast<int>(owned.size() / 64);
    };
    net.setEventHandlers(AdFormat::Interstitial, h);
    net.load(AdFormat::Interstitial, "i");
    net.load(AdFormat::Interstitial, "j");
    // Both loads are due in this update. The first delivery removes the handlers, so the result
    // for "j" finds none and the count stays at 1.
    advance(t + 2.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AdNetworkTest, RepeatedLoads) {
    initialise();
    net.load(AdFormat::Interstitial, "i");
    net.load(AdFormat::Interstitial, "i");  // pending: ignored, the first one reports
    advance(t + 2.0);
    EXPECT_EQ(rec.take(), Lines{"loaded interstitial i"});
    net.load(AdFormat::Interstitial, "i");  // already ready: loaded again, still ready
    advance(t + 2.0);
    EXPECT_EQ(rec.take(), Lines{"loaded interstitial i"});
    EXPECT_TRUE(net.isReady(AdFormat::Interstitial, "i"));
}

TEST(AdNetworkFill, SeededProbabilityIsDeterministic) {
    // Builds a new network for each seed and returns one character per load, so two runs can be
    // compared as strings.
    auto outcomes = [](std::uint64_t seed) {
        LocalAdNetworkSettings s;
        s.seed = seed;
        s.initLatencySeconds = 0.0;
        s.loadLatencySeconds.fill(0.0);
        s.fill[static_cast<int>(AdFormat::Interstitial)] = AdFill::probability(0.3);
        LocalAdNetwork net(s, [](ServiceLogLevel, const std::string&) {});
        std::string result;
        AdEventHandlers h;
        h.loaded = [&](const std::string&, const AdInfo&) { result += '1'; };
        h.loadFailed = [&](const std::string&, const AdInfo&, const AdError&) { result += '0'; };
        net.setEventHandlers(AdFormat::Interstitial, h);
        net.setSdkKey("k");
        net.initialize();
        // Zero latency still needs an update to finish initialisation; without it the first load
        // would fail as not initialised.
        net.update(0.0);
        for (int i = 0; i < 400; ++i) {
            net.load(AdFormat::Interstitial, "u" + std::to_string(i));
            // Updating after each load delivers its outcome before the next one is requested, so
            // character i belongs to unit "u" + i.
            net.update(0.0);
        }
        return result;
    };
    const std::string a = outcomes(7);
    ASSERT_EQ(a.size(), 400u);
    EXPECT_EQ(a, outcomes(7));
    EXPECT_NE(a, outcomes(8));
    // The deviation is sqrt(400 * 0.3 * 0.7), about 9.2, so limits 40 away from the mean leave
    // more than four deviations on either side. With a fixed seed the count does not vary between
    // runs.
    const auto fills = std::count(a.begin(), a.end(), '1');
    // 400 draws at P = 0.3: mean 120, standard deviation about 9.
    EXPECT_GT(fills, 80);
    EXPECT_LT(fills, 160);
}

TEST_F(AdNetworkTest, InjectedRandomSourceDecidesProbabilityFill) {
    initialise();
    // Used in order, one per load. At P = 0.3 a draw fills when it is strictly below the chance:
    // 0.29 fills, 0.3 and 0.31 do not. NaN and 1.0 count as no fill. A seventh draw would make
    // at() throw.
    std::vector<double> draws = {0.29, 0.3, 0.31, std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0};
    std::size_t next = 0;
    net.setRandomSource([&] { return draws.at(next++); });
    net.setFill(AdFormat::Rewarded, "0.3");
    for (const char* unit : {"a", "b", "c", "d", "e"}) net.load(AdFormat::Rewarded, unit);
    // Changed while the first five loads are still pending. "a" is nevertheless delivered as
    // loaded, so the outcome is fixed when load() is called, not when its result arrives.
    net.setFill(AdFormat::Rewarded, "0");  // a draw of exactly 0 must not fill at P = 0
    net.load(AdFormat::Rewarded, "f");
    advance(t + 2.0);
    EXPECT_EQ(rec.take(), (Lines{"loaded rewarded a", "loadFailed rewarded b", "loadFailed rewarded c",
                                 "loadFailed rewarded d", "loadFailed rewarded e", "loadFailed rewarded f"}));
    // NaN and 1.0 are outside [0, 1): each one is reported.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("outside [0, 1)") != std::string::npos; }),
              2);
}

TEST_F(AdNetworkTest, ShowWithoutReadyAdOrOfAViewFormatFailsDisplay) {
    initialise();
    net.show(AdFormat::Rewarded, "r", "shop");
    // Banners are views, shown through showBanner(); show() refuses them as an invalid request, a
    // different error from the missing ad above.
    net.show(AdFormat::Banner, "b");
    EXPECT_TRUE(rec.events.empty());
    advance(t + 0.1);
    EXPECT_EQ(rec.take(), (Lines{"displayFailed rewarded r", "displayFailed banner b"}));
    // Errors and infos are recorded in the same order as the events, so index 0 is the rewarded
    // failure and index 1 the banner one.
    EXPECT_EQ(rec.errors.at(0).code, AdErrorCode::NotReady);
    EXPECT_EQ(rec.infos.at(0).placement, "shop");
    EXPECT_EQ(rec.errors.at(1).code, AdErrorCode::InvalidRequest);
    EXPECT_FALSE(net.shownFormat());
}

TEST_F(AdNetworkTest, ShowConsumesReadinessThenDisplayedAndRevenue) {
    initialise();
    net.setRevenue(AdFormat::Interstitial, 0.25);
    loadNow(AdFormat::Interstitial, "i");
    rec.take();
    // take() leaves the "loaded" info behind. Clearing it makes index 0 the displayed event and
    // index 1 the revenue event in the checks below.
    rec.infos.clear();
    net.show(AdFormat::Interstitial, "i", "level_end");
    // The ad is used up and counted as shown inside show() itself, before an update delivers the
    // displayed event.
    EXPECT_FALSE(net.isReady(AdFormat::Interstitial, "i"));
    EXPECT_EQ(net.shownFormat(), AdFormat::Interstitial);
    EXPECT_EQ(net.shownSince(), t);
    // The watch time counts from the show() call: 5 s in total minus 2 s elapsed leaves 3.
    EXPECT_DOUBLE_EQ(net.watchRemaining(t + 2.0), 3.0);  // default watch length 5 s
    EXPECT_TRUE(rec.events.empty());
    advance(t + 0.016);
    EXPECT_EQ(rec.take(), (Lines{"displayed interstitial i", "revenue interstitial i"}));
    EXPECT_DOUBLE_EQ(rec.infos.at(1).revenue, 0.25);
    EXPECT_EQ(rec.infos.at(1).placement, "level_end");
}

TEST_F(AdNetworkTest, CloseDeliversRewardOnlyForRewardedFormatsWatchedToTheEnd) {
    initialise();
    net.setReward("coins", 50);
    struct Case {
        AdFormat format;
        bool watched;
        Lines expected;
    };
    const Case cases[] = {
        {AdFormat::Rewarded, true, {"reward rewarded u", "hidden rewarded u"}},
        {AdFormat::Rewarded, false, {"hidden rewarded u"}},
        {AdFormat::RewardedInterstitial, true, {"reward rewarded_interstitial u", "hidden rewarded_interstitial u"}},
        {AdFormat::RewardedInterstitial, false, {"hidden rewarded_interstitial u"}},
        {AdFormat::Interstitial, true, {"hidden interstitial u"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.format)) + (c.watched ? " watched" : " closed early"));
        // Showing uses up the loaded ad, so each case needs its own load even where format and
        // unit repeat.
        loadNow(c.format, "u");
        net.show(c.format, "u");
        // Flushes the displayed and revenue events, so that the lines compared after closing come
        // from the close alone.
        advance(t + 0.1);
        rec.take();
        rec.rewards.clear();
        ASSERT_TRUE(net.closeShown(c.watched));
        // Closing frees the screen at once, while the reward and hidden events wait for the next
        // update. The reward precedes hidden, so a game knows about it before it resumes.
        EXPECT_FALSE(net.shownFormat());
        EXPECT_TRUE(rec.events.empty());
        advance(t + 0.1);
        EXPECT_EQ(rec.take(), c.expected);
        // Two expected lines mark the cases that pay a reward. The recorded rewards were cleared
        // above, so exactly one may be present.
        if (c.expected.size() == 2) {
            ASSERT_EQ(rec.rewards.size(), 1u);
            EXPECT_EQ(rec.rewards[0].label, "coins");
            EXPECT_EQ(rec.rewards[0].amount, 50);
        }
    }
    // With nothing on screen there is nothing to close, and the call reports that by returning
    // false.
    EXPECT_FALSE(net.closeShown(true));
}

TEST_F(AdNetworkTest, OnlyOneFullScreenAdAtATime) {
    initialise();
    loadNow(AdFormat::Interstitial, "i");
    loadNow(AdFormat::Rewarded, "r");
    net.show(AdFormat::Interstitial, "i");
    net.show(AdFormat::Rewarded, "r");
    advance(t + 0.1);
    // Earlier load and display events are still in the list, so only the last line is compared.
    EXPECT_EQ(rec.take().back(), "displayFailed rewarded r");
    EXPECT_EQ(rec.errors.back().code, AdErrorCode::AlreadyShowing);
    EXPECT_TRUE(net.isReady(AdFormat::Rewarded, "r"));  // not used up by the refused show
    EXPECT_EQ(net.shownFormat(), AdFormat::Interstitial);

    ASSERT_TRUE(net.clickShown());
    net.closeShown(true);
    // Accepted in the same frame as the close, before the hidden event has gone out. The events
    // keep the order of the calls: the first ad is hidden before the second is displayed.
    net.show(AdFormat::Rewarded, "r");
    advance(t + 0.1);
    EXPECT_EQ(rec.take(), (Lines{"clicked interstitial i", "hidden interstitial i", "displayed rewarded r",
                                 "revenue rewarded r"}));
    EXPECT_EQ(net.shownFormat(), AdFormat::Rewarded);
}

TEST_F(AdNetworkTest, ViewVisibilityIncludingRequestsBeforeCreate) {
    initialise();
    EXPECT_FALSE(net.bannerVisible());
    net.createBanner("ban", AdPosition::TopCenter);
    EXPECT_FALSE(net.bannerVisible());  // views start hidden
    net.showBanner("ban");
    EXPECT_TRUE(net.bannerVisible());
    EXPECT_EQ(net.bannerPosition(), AdPosition::TopCenter);
    net.hideBanner("ban");
    EXPECT_FALSE(net.bannerVisible());
    // The position is that of a visible banner, so it is empty once the banner is hidden, although
    // the view still exists.
    EXPECT_FALSE(net.bannerPosition());

    net.showMRec("mr");  // before create: remembered
    EXPECT_FALSE(net.mrecVisible());
    // A show request for an unknown unit is remembered without creating a view; the one counted
    // here is "ban".
    EXPECT_TRUE(net.views().size() == 1u);
    net.createMRec("mr", AdPosition::CenterLeft);
    EXPECT_TRUE(net.mrecVisible());
    EXPECT_EQ(net.mrecPosition(), AdPosition::CenterLeft);

    net.showBanner("late");
    net.hideBanner("late");  // the last request wins
    net.createBanner("late", AdPosition::BottomCenter);
    EXPECT_FALSE(net.viewVisible(AdFormat::Banner, "late"));

    net.destroyMRec("mr");
    EXPECT_FALSE(net.mrecVisible());
    advance(t + 2.0);  // the destroyed view's load result is dropped
    // Creating a view also starts a load, and a hidden view still reports its result. Neither
    // banner is on screen when it loads, so no displayed or revenue lines follow.
    EXPECT_EQ(rec.take(), (Lines{"loaded banner ban", "loaded banner late"}));
}

TEST_F(AdNetworkTest, AViewCountsADisplayEachTimeItComesOnScreenLoaded) {
    initialise();
    net.setFill(AdFormat::Banner, AdFill::never());
    net.createBanner("b", AdPosition::BottomCenter);
    net.showBanner("b");
    advance(t + 2.0);
    EXPECT_EQ(rec.take(), Lines{"loadFailed banner b"});
    EXPECT_FALSE(net.clickView(AdFormat::Banner, "b"));  // visible but empty

    net.setFill(AdFormat::Banner, AdFill::always());
    net.load(AdFormat::Banner, "b");
    advance(t + 2.0);
    // A second update gives events queued during the first one their turn: the display can be
    // counted only once the load has been delivered to the visible view.
    advance(t + 0.1);
    EXPECT_EQ(rec.take(), (Lines{"loaded banner b", "displayed banner b", "revenue banner b"}));
    ASSERT_EQ(net.views().size(), 1u);
    EXPECT_TRUE(net.views()[0].loaded);

    net.showBanner("b");  // already on screen: no new display
    EXPECT_TRUE(net.clickView(AdFormat::Banner, "b"));
    net.hideBanner("b");
    // No update runs between hiding and showing. The calls alone take the view off screen and
    // back, which counts as a new display and pays revenue again, without a new load.
    net.showBanner("b");
    advance(t + 0.1);
    EXPECT_EQ(rec.take(), (Lines{"clicked banner b", "displayed banner b", "revenue banner b"}));
}

TEST_F(AdNetworkTest, SdkKeyAndAdUnitIdsNeverReachTheLog) {
    const std::string key = "KEY-7f3a9c";
    const std::string unit = "UNIT-55e1b0";
    AdEventHandlers thrower;
    // Puts both strings into the exception text, the one way here for game code to push them into
    // the log. The network has to catch the exception, or it would escape update() and fail the
    // test.
    thrower.displayFailed = [&](const std::string& u, const AdInfo&, const AdError&) {
        throw std::runtime_error("game bug with " + u + " and " + key);
    };
    net.setEventHandlers(AdFormat::Interstitial, thrower);
    // Every path that logs, with the secrets in play.
    net.load(AdFormat::Interstitial, unit);
    net.setSdkKey(key);
    net.initialize();
    net.initialize();
    advance(1.0);
    net.setSdkKey(key);
    net.setFill(AdFormat::Rewarded, AdFill::never());
    net.load(AdFormat::Rewarded, unit);
    net.load(AdFormat::Rewarded, unit);
    // Nothing is loaded for this unit, so the display fails and the throwing handler runs in a
    // later update.
    net.show(AdFormat::Interstitial, unit);
    net.show(AdFormat::Banner, unit);
    net.createBanner(unit, AdPosition::TopLeft);
    net.createBanner(unit, AdPosition::TopRight);
    net.destroyMRec(unit);
    net.clickView(AdFormat::Banner, unit);
    net.closeShown(true);
    advance(5.0);
    // Guards the loop below, which would pass without checking anything if the log were empty.
    ASSERT_GE(log.size(), 8u);
    bool sawThrow = false;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(unit), std::string::npos) << line;
        // The harmless start of the exception text must survive while the key and unit are gone,
        // so dropping the whole message would not pass.
        sawThrow = sawThrow || line.find("handler threw: game bug") != std::string::npos;
    }
    EXPECT_TRUE(sawThrow);
}

TEST_F(AdNetworkTest, BadInputIsRefusedWithAClearMessage) {
    const auto bad = static_cast<AdFormat>(42);
    net.load(bad, "u");
    net.show(bad, "u");
    EXPECT_FALSE(net.isReady(bad, "u"));
    EXPECT_FALSE(net.setLoadLatency(AdFormat::Banner, -1.0));
    EXPECT_FALSE(net.setWatchSeconds(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(net.setReward("coins", -5));
    net.update(std::numeric_limits<double>::quiet_NaN());
    // One line for each refused call except isReady(), which answers false silently. That puts
    // load at index 0, show at 1 and the latency at 2.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_NE(log[0].find("unknown ad format 42"), std::string::npos) << log[0];
    EXPECT_NE(log[2].find("banner load latency -1"), std::string::npos) << log[2];
    // Requests with an unknown format are logged and dropped; they do not queue a failure event.
    EXPECT_EQ(net.pendingEventCount(), 0u);

    LocalAdNetworkSettings s;
    s.loadLatencySeconds[1] = -3.0;
    log.clear();
    // A bad setting does not stop construction. The constructor reports it through the sink,
    // naming the format of the offending index.
    LocalAdNetwork fixed(s, [&](ServiceLogLevel, const std::string& l) { log.push_back(l); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("rewarded load latency -3"), std::string::npos) << log[0];
}

TEST(AdFillText, ParsesWordsAndProbabilities) {
    struct Case {
        const char* text;
        AdFill::Kind kind;
        double chance;
    };
    // Surrounding spaces and letter case do not matter for the words. "0" and "1" stay
    // probabilities rather than turning into Never and Always, even though the chances are equal.
    const Case good[] = {
        {"always", AdFill::Kind::Always, 1.0},  {" NEVER ", AdFill::Kind::Never, 0.0},
        {"0.5", AdFill::Kind::Probability, 0.5}, {"0", AdFill::Kind::Probability, 0.0},
        {"1", AdFill::Kind::Probability, 1.0},   {"1e-1", AdFill::Kind::Probability, 0.1},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        const auto fill = AdFill::parse(c.text);
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->kind(), c.kind);
        EXPECT_DOUBLE_EQ(fill->chance(), c.chance);
        // Round trip: the text form must parse back to an equal value, including its kind.
        EXPECT_EQ(AdFill::parse(fill->toString()), fill);
    }
}

TEST(AdFillText, BadTextIsRefusedAndNamed) {
    LocalAdNetwork net({}, [](ServiceLogLevel, const std::string&) {});
    // A distinctive starting value, so the loop can tell that a refused text leaves the previous
    // fill in place.
    net.setFill(AdFormat::MRec, AdFill::probability(0.25));
    for (const char* text : {"", "sometimes", "1.5", "-0.1", "nan", "inf", "0.5x", "50%", "+0.5"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(net.setFill(AdFormat::MRec, text, &error));
        // The message has to quote the rejected text and, as checked next, mention an accepted
        // word, so whoever typed it can correct it.
        EXPECT_NE(error.find("\"" + std::string(text) + "\""), std::string::npos) << error;
        EXPECT_NE(error.find("always"), std::string::npos) << error;
        EXPECT_EQ(net.fill(AdFormat::MRec), AdFill::probability(0.25));
    }
    // Unlike parsing text, building a probability from a number reports a value outside the range
    // by throwing. NaN needs its own check because it compares false with both limits.
    EXPECT_THROW(AdFill::probability(1.01), std::invalid_argument);
    EXPECT_THROW(AdFill::probability(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
}

}  // namespace
}  // namespace scope
