// The next-claim moment the daily calendar and the free-coin cool-down share, and the
// calendar's countdown text.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <regex>

#include "FrontendFixture.h"
#include "frontend/DailyRewardManage.h"
#include "frontend/NextClaimMoment.h"
#include "frontend/TimeReward.h"
#include "platform/ui/Canvas.h"
#include "platform/MemorySettings.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

using namespace std::chrono;
using Clock = system_clock;

TEST(CountdownText, ShowsTheHoursComponentMinutesAndSeconds) {
    struct Case {
        long long seconds;
        const char* text;
    } cases[] = {
        {5 * 3600 + 7 * 60 + 30, "5 : 7 : 30"},
        {0, "0 : 0 : 0"},
        {23 * 3600 + 59 * 60 + 59, "23 : 59 : 59"},
        {24 * 3600, "0 : 0 : 0"},         // whole days are not shown
        {60 * 3600, "12 : 0 : 0"},        // the free-coin offer's first 60-hour moment
        {25 * 3600 + 61, "1 : 1 : 1"},
        {-(2 * 3600 + 5), "-2 : 0 : -5"},  // a moment already past shows negative parts
    };
    for (const Case& c : cases) EXPECT_EQ(NextClaimMoment::countdownText(seconds(c.seconds)), c.text) << c.seconds;
    EXPECT_EQ(NextClaimMoment::countdownText(milliseconds(59'999)), "0 : 0 : 59") << "fractions are cut off";
}

// Records the order of integer writes.
class RecordingSettings : public MemorySettings {
public:
    std::vector<std::string> writes;
    void SetInt(std::string_view key, int v) override {
        writes.emplace_back(key);
        MemorySettings::SetInt(key, v);
    }
};

TEST(NextClaimMoment, WrittenAsSixLocalKeysInOrderAndReadBackToTheSecond) {
    RecordingSettings s;
    const Clock::time_point moment = Clock::now() + hours(24) + milliseconds(600);
    NextClaimMoment::write(s, moment);
    EXPECT_EQ(s.writes, (std::vector<std::string>{"year", "month", "day", "hour", "minute", "second", "utcoffset"}));
    std::time_t t = Clock::to_time_t(time_point_cast<seconds>(moment));
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(s.GetInt("year"), local.tm_year + 1900);
    EXPECT_EQ(s.GetInt("month"), local.tm_mon + 1);
    EXPECT_EQ(s.GetInt("hour"), local.tm_hour);
    auto back = NextClaimMoment::read(s);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, time_point_cast<seconds>(moment)) << "fractions of a second are lost";

    // Only "year" decides whether a moment is stored.
    s.DeleteKey("year");
    EXPECT_FALSE(NextClaimMoment::read(s).has_value());
    MemorySettings onlyYear;
    onlyYear.SetInt("year", 2030);
    EXPECT_TRUE(NextClaimMoment::read(onlyYear).has_value());
}

// Summer time: a zone whose clocks go back one hour on the last Sunday of October (2026-10-25,
// 02:00 summer time becomes 01:00). The rule is written out, so no zone database is needed.
class SummerTimeZone {
public:
    SummerTimeZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "GMT0BST,M3.5.0/1,M10.5.0", 1);
        tzset();
    }
    ~SummerTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

Clock::time_point utc(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return Clock::from_time_t(timegm(&t));
}

// Both instants that the local clock shows as 01:30 on the night summer time ends come back
// as themselves; so do moments around the change and in the spring's skipped hour.
TEST(NextClaimMoment, AMomentInTheRepeatedAutumnHourComesBackExactly) {
    SummerTimeZone zone;
    const Clock::time_point moments[] = {
        utc(2026, 10, 25, 0, 30),  // 01:30 summer time, the first time the clock shows it
        utc(2026, 10, 25, 1, 30),  // 01:30 winter time, an hour later
        utc(2026, 10, 24, 23, 59), utc(2026, 10, 25, 2, 0), utc(2026, 3, 29, 1, 30), utc(2026, 7, 1, 12, 0),
    };
    for (const Clock::time_point m : moments) {
        SCOPED_TRACE(Clock::to_time_t(m));
        MemorySettings s;
        NextClaimMoment::write(s, m);
        EXPECT_EQ(s.GetInt("hour") * 100 + s.GetInt("minute") == 130, m == moments[0] || m == moments[1]);
        const auto back = NextClaimMoment::read(s);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, m);
    }
}

// A profile from before the offset was kept has only the six local keys: it still loads,
// as local time.
TEST(NextClaimMoment, SixLocalKeysWithoutAnOffsetReadAsLocalTime) {
    SummerTimeZone zone;
    MemorySettings s;
    const int fields[6] = {2026, 7, 1, 13, 0, 0};  // 13:00 summer time = 12:00 UTC
    for (size_t i = 0; i < 6; ++i) s.SetInt(keys::DateKeys[i], fields[i]);
    const auto back = NextClaimMoment::read(s);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, utc(2026, 7, 1, 12, 0));
}

// Stored parts the clock cannot hold, or of the wrong type, make the moment unset (the
// caller then writes a fresh one) with a line naming the key; nothing overflows.
TEST(NextClaimMoment, OutOfRangeOrMistypedPartsReadAsUnsetNamingTheKey) {
    struct Case {
        const char* key;
        StoredValue value;
    };
    const Case cases[] = {
        {"year", 2500}, {"year", 1600}, {"year", std::numeric_limits<int>::max()}, {"month", 13},
        {"day", 0}, {"hour", 24}, {"minute", std::numeric_limits<int>::min()}, {"second", 60},
        {"year", std::string("2030")}, {"day", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MemorySettings s;
        std::vector<std::string> log;
        s.setLog([&log](const std::string& l) { log.push_back(l); });
        NextClaimMoment::write(s, Clock::now());
        std::visit([&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int>) s.SetInt(c.key, v);
            else if constexpr (std::is_same_v<V, float>) s.SetFloat(c.key, v);
            else s.SetString(c.key, v);
        }, c.value);
        EXPECT_FALSE(NextClaimMoment::read(s).has_value());
        EXPECT_FALSE(NextClaimMoment::read(s).has_value());
        ASSERT_EQ(log.size(), 1u) << "once per key";
        EXPECT_NE(log[0].find('"' + std::string(c.key) + '"'), std::string::npos) << log[0];
    }
}

class Calendar : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        buildList({"MainMenu"});
        std::string days;
        for (int i = 1; i <= 7; ++i)
            days += std::string(i > 1 ? "," : "") + R"({"name": "Day)" + std::to_string(i) +
                    R"(", "components": [{"type": "Image"}, {"type": "Button"}]})";
        scene("MainMenu", R"({"objects": [
            {"name": "Daily", "components": [{"type": "DailyRewardManage", "fields": {
                "myImage": "/Bar:Image", "timer": "/Timer:Text", "nextIn": "/NextIn:Text", "readyLine": "/Ready:Text", "DayCoin": "/Days", "claimText1": "/Claim:Text"}}]},
            {"name": "Bar", "components": [{"type": "Image"}]},
            {"name": "Timer", "components": [{"type": "Text"}]},
            {"name": "NextIn", "components": [{"type": "Text"}]},
            {"name": "Ready", "components": [{"type": "Text"}]},
            {"name": "Claim", "components": [{"type": "Text"}]},
            {"name": "Days", "children": [)" + days + "]}]}");
    }
    Button* day(int n) { return comp<Button>("/Days/Day" + std::to_string(n)); }
};

TEST_F(Calendar, AMomentSixtyHoursAwayShowsTwelveHoursAndAFullBar) {
    // The free-coin cool-down wrote the first moment: 60 hours ahead.
    startWith("MainMenu", [](StoredSettings& s) { NextClaimMoment::write(s, Clock::now() + hours(60)); });
    frames(1);
    EXPECT_FLOAT_EQ(comp<Image>("/Bar")->fillAmount, 1.0f - (1.0f / 60) * ClaimCountdown::kPerSecond)
        << "a full bar, less one frame";
    EXPECT_TRUE(day(1)->interactable) << "a fresh cycle's first day is claimable while the countdown runs";
    for (int n = 2; n <= 7; ++n) EXPECT_FALSE(day(n)->interactable);
    // While a day can be claimed the card says so on its own line rather than counting down.
    EXPECT_EQ(comp<Text>("/Timer")->text, "");
    EXPECT_EQ(comp<Text>("/NextIn")->text, "");
    EXPECT_EQ(comp<Text>("/Ready")->text, "Your reward is ready: claim it!");
    // Once it is claimed, the day-long countdown to the next one shows.
    comp<DailyRewardManage>("/Daily")->AvailDailyReward();
    frames(1);
    const std::string text = comp<Text>("/Timer")->text;
    EXPECT_TRUE(std::regex_match(text, std::regex("0 : 0 : 0|23 : 59 : 59"))) << text;
    EXPECT_EQ(comp<Text>("/NextIn")->text, "Next reward in");
    EXPECT_EQ(comp<Text>("/Ready")->text, "");
}

// A claim moment in the year 2500 would overflow the clock and open the next day at once:
// it is unset instead, the calendar starts a fresh day-long countdown, and the log names
// the key.
TEST_F(Calendar, AClaimYearTheClockCannotHoldRestartsTheCountdown) {
    startWith("MainMenu", [](StoredSettings& s) {
        NextClaimMoment::write(s, Clock::now() + hours(5));
        s.SetInt("year", 2500);
        s.SetInt("Days", 1);
    });
    frames(2);
    EXPECT_FALSE(day(2)->interactable);
    const int year = rt->settings().GetInt("year");
    EXPECT_GE(year, 2020);
    EXPECT_LE(year, 2200);
    const auto back = NextClaimMoment::read(rt->settings());
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(duration<double>(*back - Clock::now()).count(), 24 * 3600.0, 60.0);
    EXPECT_TRUE(logged("\"year\" is 2500"));
}

TEST_F(Calendar, ClaimsPayByDayAndTheSeventhRestartsTheCycle) {
    start("MainMenu");
    frames(1);
    auto* cal = comp<DailyRewardManage>("/Daily");
    const int pay[7] = {100, 200, 300, 400, 500, 600, 1000};
    int total = 0;
    for (int d = 0; d < 7; ++d) {
        cal->AvailDailyReward();
        total += pay[d];
        EXPECT_EQ(store().GetInt(keys::TotalScore), total) << "day " << d + 1;
        EXPECT_EQ(comp<Text>("/Claim")->text, "You Got " + std::to_string(pay[d]) + " Coins");
    }
    EXPECT_FALSE(store().HasKey(keys::Days)) << "deleted, not set to 0";
    EXPECT_EQ(cal->Days, 7);
    EXPECT_EQ(DailyRewardManage::coinsFor(7), 0);
    EXPECT_EQ(DailyRewardManage::coinsFor(-1), 0);
}

}  // namespace
}  // namespace scope::test

namespace scope::test {
namespace {

constexpr const char* kGiftScene = R"({"objects": [
    {"name": "Gift", "components": [{"type": "Canvas"},
        {"type": "TimeReward", "fields": {"timeInMinutes": 5, "rewardCoins": 25,
            "claimButtom": "/Gift/Claim:Button", "coinText": "/Gift/Popup:Text", "popUpPanel": "/Gift/Popup"}}],
     "children": [{"name": "Claim", "components": [{"type": "Button", "fields": {"interactable": false}}]},
                  {"name": "Popup", "active": false, "components": [{"type": "Text"}]}]}]})";

class TimedGift : public FrontendFixture {};

TEST_F(TimedGift, KeepsOneTimerForTheRunAndShowsOnlyOnTheMenu) {
    buildList({"MainMenu", "InAppPurchase"});
    scene("MainMenu", kGiftScene);
    scene("InAppPurchase", R"({"objects": []})");
    start("MainMenu");
    frames(1);
    Button* claim = comp<Button>("/Gift/Claim");
    EXPECT_FALSE(claim->interactable);
    rt->platform().advanceClock(std::chrono::minutes(5) + std::chrono::seconds(1));
    frames(1);
    EXPECT_TRUE(claim->interactable);

    comp<TimeReward>("/Gift")->ClaimReward();
    EXPECT_EQ(store().GetInt(keys::TotalScore), 25);
    EXPECT_EQ(comp<Text>("/Gift/Popup")->text, "You Got 25 Free Coins!") << "the message names the coins paid";
    EXPECT_TRUE(active("/Gift/Popup"));
    EXPECT_FALSE(claim->interactable);

    // Other scenes keep the gift but hide its canvas.
    rt->loadSceneNow("InAppPurchase");
    frames(1);
    ASSERT_NE(find("/Gift"), nullptr);
    EXPECT_FALSE(comp<Canvas>("/Gift")->enabled());

    // Back on the menu, the scene's own copy removes itself; the first keeps its timer.
    rt->loadSceneNow("MainMenu");
    frames(1);
    int gifts = 0;
    for (GameObject* r : rt->roots()) gifts += r->name == "Gift";
    EXPECT_EQ(gifts, 1);
    EXPECT_EQ(TimeReward::instance.get(), comp<TimeReward>("/Gift"));
    EXPECT_TRUE(comp<Canvas>("/Gift")->enabled());
    EXPECT_FALSE(comp<Button>("/Gift/Claim")->interactable) << "the claim's new wait still runs";
}

}  // namespace
}  // namespace scope::test
