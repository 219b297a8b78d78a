// The game's analytics events: names, parameters, services and their order, and the level
// events that pick their name from the stored mode.
#include <functional>

#include "AdsFixture.h"
#include "ads/AnalyticsEvents.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

// "second Level_Mode Start_Level_No=3" and the like, one per event in sending order.
std::vector<std::string> describe(const std::vector<AnalyticsRecord>& events) {
    // An integer is printed bare and a string in quotes, so the number 3 and the text "3" give
    // different lines. std::get throws on a parameter of any other type, which fails the test
    // instead of printing something misleading.
    std::vector<std::string> out;
    for (const AnalyticsRecord& e : events) {
        std::string s = std::string(toString(e.service)) + " " + e.name;
        for (const auto& [k, v] : e.params) {
            if (const auto* i = std::get_if<std::int64_t>(&v))
                s += " " + k + "=" + std::to_string(*i);
            else
                s += " " + k + "=\"" + std::get<std::string>(v) + "\"";
        }
        out.push_back(s);
    }
    return out;
}

using Lines = std::vector<std::string>;

class Analytics : public AdsFixture {
protected:
    // The scene has no objects, so no ad manager runs here and the events come from the test's own
    // calls.
    void SetUp() override {
        buildList({"Empty"});
        scene("Empty", R"({"objects": []})");
        startWithServices("Empty");
    }
    // The events `send` sends.
    Lines sendAndTake(const std::function<void()>& send) {
        // The event log keeps growing through a test. Remembering its length before the call and
        // returning only the tail lets one test check many sends in a row.
        const size_t from = events().size();
        send();
        Lines all = describe(events());
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
};

// The two numbers passed, 1 and 5, differ so that the expected lines show which one was sent: the
// first goes out in level mode, the second in story mode. Comparing whole lists checks the order
// of the services as well.
TEST_F(Analytics, LevelEventsAreNamedByTheStoredModeAndGoToTheSecondServiceFirst) {
    struct Case {
        int levelMode, storyMode;
        Lines expected;
    };
    const Case cases[] = {
        {1, 0, {"second Level_Mode Start_Level_No=1", "analytics Level_Mode Start_Level_No=1"}},
        {0, 1, {"second Story_Mode Start_Level_No=5", "analytics Story_Mode Start_Level_No=5"}},
        // Level mode wins when both flags are left set.
        {1, 1, {"second Level_Mode Start_Level_No=1", "analytics Level_Mode Start_Level_No=1"}},
        // Flags are compared with 1; neither mode set sends nothing at all.
        {0, 0, {}},
        {2, 2, {}},
    };
    // All cases share one run and one store, so each must write both flags or it would inherit
    // those of the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelMode " + std::to_string(c.levelMode) + ", StoryMode " + std::to_string(c.storyMode));
        store().SetInt(keys::LevelMode, c.levelMode);
        store().SetInt(keys::StoryMode, c.storyMode);
        EXPECT_EQ(sendAndTake([&] { AnalyticsEvents::levelStarted(*rt, 1, 5); }), c.expected);
    }
    // Without either key in the store.
    store().DeleteKey(keys::LevelMode);
    // The last case left both flags at 2, so both keys have to go before a store that never had
    // them can be tested.
    store().DeleteKey(keys::StoryMode);
    EXPECT_EQ(sendAndTake([&] { AnalyticsEvents::levelFailed(*rt, 1, 5); }), Lines{});
}

TEST_F(Analytics, EachLevelMomentSendsItsOwnParameterWithTheValueOfTheMomentOfSending) {
    store().SetInt(keys::LevelMode, 1);
    struct Case {
        void (*send)(Runtime&, std::int32_t, std::int32_t);
        const char* param;
    };
    // The senders share one signature, so a table of function pointers covers them. With 12 and 3
    // as arguments, sending the story number by mistake would show as 3.
    const Case cases[] = {{AnalyticsEvents::levelStarted, "Start_Level_No"},
                          {AnalyticsEvents::levelSucceeded, "Success_Level_No"},
                          {AnalyticsEvents::levelFailed, "Fail_Level_No"},
                          {AnalyticsEvents::levelRestarted, "Restart_Level_No"},
                          {AnalyticsEvents::levelHome, "Home_Level_No"}};
    for (const Case& c : cases) {
        const std::string p = c.param;
        EXPECT_EQ(sendAndTake([&] { c.send(*rt, 12, 3); }),
                  (Lines{"second Level_Mode " + p + "=12", "analytics Level_Mode " + p + "=12"}));
    }
    // A mission failed twice reports twice.
    EXPECT_EQ(sendAndTake([&] {
                  // Two calls to two services make four events: equal events are not merged.
                  AnalyticsEvents::levelFailed(*rt, 4, 1);
                  AnalyticsEvents::levelFailed(*rt, 4, 1);
              }).size(),
              4u);
}

TEST_F(Analytics, MenuArmouryAndSkipEventsCarryTheirNamesAndParameters) {
    struct Case {
        const char* what;
        std::function<void(Runtime&)> send;
        Lines expected;
    };
    // The first four go to the analytics service alone and the button event to the second service
    // alone. The rest go to both, where name and parameter may differ: a skip of level 13 is
    // Level_Mode with Skip_Level_No on one and Skip_Level_No with Level_Skip on the other.
    const Case cases[] = {
        {"play", AnalyticsEvents::playGame, {"analytics Play_Game"}},
        {"reset", AnalyticsEvents::gameReset, {"analytics Game_Reset"}},
        {"exit", AnalyticsEvents::gameExit, {"analytics Game_Exit"}},
        {"rate", AnalyticsEvents::rateUs, {"analytics Rate_Us"}},
        {"button", [](Runtime& r) { AnalyticsEvents::buttonPressed(r, "Shop Now"); },
         {"second Button_Pressed buttonName=\"Shop Now\""}},
        {"level mode", AnalyticsEvents::levelModeChosen,
         {"second Level_Mode Mode_Name=\"Level_Mode\"", "analytics Level_Mode"}},
        {"story mode", AnalyticsEvents::storyModeChosen,
         {"second Story_Mode Mode_Name=\"Story_Mode\"", "analytics Story_Mode"}},
        {"weapon", [](Runtime& r) { AnalyticsEvents::weaponSelected(r, 4); },
         {"second Weapon_Selected WeaponNumber=4", "analytics Weapon_Selected PlayerSelection=4"}},
        {"skip", [](Runtime& r) { AnalyticsEvents::levelSkipped(r, 13); },
         {"second Level_Mode Skip_Level_No=13", "analytics Skip_Level_No Level_Skip=13"}},
    };
    // None of these depends on the mode.
    store().SetInt(keys::StoryMode, 1);
    // With story mode stored, the skip event is still expected under Level_Mode, which shows that
    // the stored mode is not consulted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sendAndTake([&] { c.send(*rt); }), c.expected);
    }
}

TEST_F(Analytics, ABareRuntimeGetsServicesOnFirstUse) {
    // No services system installed: the game layer still sends, into memory.
    Runtime bare(Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>());
    // Checked before the first send, because the lookup by type does not install anything while
    // the send does.
    EXPECT_EQ(bare.system<ServicesSystem>(), nullptr);
    AnalyticsEvents::playGame(bare);
    ServicesSystem* installed = bare.system<ServicesSystem>();
    ASSERT_NE(installed, nullptr);
    // Asking again must return the same system; a second one would have an empty log and lose the
    // event sent above.
    EXPECT_EQ(&services(bare), installed);
    EXPECT_EQ(describe(installed->analyticsLog().events()), Lines{"analytics Play_Game"});
    EXPECT_FALSE(installed->analyticsLog().writingToFile());
}

}  // namespace
}  // namespace scope::test
