// The next-claim moment the daily calendar and the free-coin cool-down share, and the
// calendar's countdown text.
#include <chrono>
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
    EXPECT_EQ(s.writes, (std::vector<std::string>{"year", "month", "day", "hour", "minute", "second"}));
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
                "myImage": "/Bar:Image", "timer": "/Timer:Text", "DayCoin": "/Days", "claimText1": "/Claim:Text"}}]},
            {"name": "Bar", "components": [{"type": "Image"}]},
            {"name": "Timer", "components": [{"type": "Text"}]},
            {"name": "Claim", "components": [{"type": "Text"}]},
            {"name": "Days", "children": [)" + days + "]}]}");
    }
    Button* day(int n) { return comp<Button>("/Days/Day" + std::to_string(n)); }
};

TEST_F(Calendar, AMomentSixtyHoursAwayShowsTwelveHoursAndAFullBar) {
    // The free-coin cool-down wrote the first moment: 60 hours ahead.
    startWith("MainMenu", [](StoredSettings& s) { NextClaimMoment::write(s, Clock::now() + hours(60)); });
    frames(1);
    const std::string text = comp<Text>("/Timer")->text;
    EXPECT_TRUE(std::regex_match(text, std::regex("12 : 0 : 0|11 : 59 : 59"))) << text;
    EXPECT_FLOAT_EQ(comp<Image>("/Bar")->fillAmount, 1.0f - (1.0f / 60) * ClaimCountdown::kPerSecond)
        << "a full bar, less one frame";
    EXPECT_TRUE(day(1)->interactable) << "a fresh cycle's first day is claimable while the countdown runs";
    for (int n = 2; n <= 7; ++n) EXPECT_FALSE(day(n)->interactable);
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
    ASSERT_NE(at("/Gift"), nullptr);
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
