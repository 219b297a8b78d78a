// The bot's pieces that need no level: its report line, the missions a command line asks
// for, how its commands say no, and the list of NPCs it keeps between looks.
#include <gtest/gtest.h>

#include <functional>

#include "app/autoplay/AutoplayProgram.h"
#include "app/autoplay/BotCommands.h"
#include "app/autoplay/TargetFinder.h"
#include "combat/CharacterDamage.h"
#include "kit/NpcController.h"
#include "platform/ui/Button.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Tests four of the bot's parts on their own. The report line and the mission list are checked
// from plain tables of cases with no runtime behind them. The commands and the NPC list work on a
// small scene written as JSON and started by the fixture, and are judged by what the runtime shows
// afterwards. Refused input is matched by a piece of its message, so the rest of the wording is
// free to change.
TEST(MissionReportLine, NamesTheMissionOutcomeTimeCoinsAndWhatBlockedIt) {
    struct Case {
        MissionReport report;
        const char* line;
    };
    // Leaves the shot, hit, head and damage counts as MissionReport sets them, so the cases not
    // wrapped in shooting also check that these start at 0.
    auto make = [](MissionId m, MissionReport::Outcome o, double t, int coins, const char* detail) {
        MissionReport r;
        r.mission = m;
        r.outcome = o;
        r.gameSeconds = t;
        r.coins = coins;
        r.detail = detail;
        return r;
    };
    // Works on its own copy of the report and returns it, so it can wrap make inside the table.
    auto shooting = [](MissionReport r, int shots, int hits, int heads, int lost) {
        r.shots = shots;
        r.hits = hits;
        r.headShots = heads;
        r.damageTaken = lost;
        return r;
    };
    // The times check rounding to one decimal: 41.24 gives 41.2, while 9.96 carries over to 10.0.
    // Coins show a sign even at zero, as +0, and the dash with a reason follows only when detail
    // is not empty.
    const Case cases[] = {
        {shooting(make(MissionId::quest(3), MissionReport::Outcome::Success, 41.24, 350, ""), 3, 2, 1, 12),
         "quest 3: success in 41.2 s, +350 coins, 3 shots, 2 hits, 1 head, 12 hp lost"},
        {make(MissionId::story(0), MissionReport::Outcome::Success, 9.96, 450, ""),
         "story 0: success in 10.0 s, +450 coins, 0 shots, 0 hits, 0 head, 0 hp lost"},
        {shooting(make(MissionId::quest(6), MissionReport::Outcome::Failed, 150.0, 0, "the mission time ran out"), 5, 0,
                  0, 100),
         "quest 6: failed in 150.0 s, +0 coins, 5 shots, 0 hits, 0 head, 100 hp lost - the mission time ran out"},
        {make(MissionId::quest(11), MissionReport::Outcome::TimedOut, 400.04, -20, "no target"),
         "quest 11: timed out in 400.0 s, -20 coins, 0 shots, 0 hits, 0 head, 0 hp lost - no target"},
        {make(MissionId::quest(12), MissionReport::Outcome::Error, 0, 0, "there is no quest 12"),
         "quest 12: error in 0.0 s, +0 coins, 0 shots, 0 hits, 0 head, 0 hp lost - there is no quest 12"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.report.line(), c.line);
    EXPECT_TRUE(cases[0].report.won());
    EXPECT_FALSE(cases[2].report.won());
}

TEST(AutoplayMissions, AllQuestsThenAllChaptersOrOneOfThemOrAClearError) {
    std::string error;
    std::vector<MissionId> all = AutoplayProgram::missions(std::nullopt, std::nullopt, error);
    // Stops the test on a wrong size, because the loops below index up to all[16] without a check.
    ASSERT_EQ(all.size(), 17u);
    for (int q = 0; q < 12; ++q) EXPECT_EQ(all[q], MissionId::quest(q));
    // Chapters follow the twelve quests, so all[12] is story 0 and all[16] is story 4.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(all[12 + s], MissionId::story(s));

    // 11 is the highest quest allowed, one below the 12 refused further down. Story 0 on the next
    // line shows that a given zero is not taken for an absent value.
    EXPECT_EQ(AutoplayProgram::missions(11, std::nullopt, error), std::vector<MissionId>{MissionId::quest(11)});
    EXPECT_EQ(AutoplayProgram::missions(std::nullopt, 0, error), std::vector<MissionId>{MissionId::story(0)});

    struct Bad {
        std::optional<int> quest, story;
        const char* says;
    };
    // 12 and 5 lie one past the end of their ranges and -1 one before the start. In the last case
    // both numbers are valid, so only giving them together can be the reason.
    const Bad bad[] = {
        {12, std::nullopt, "--quest needs a level from 0 to 11, not 12"},
        {-1, std::nullopt, "not -1"},
        {std::nullopt, 5, "--story needs a chapter from 0 to 4, not 5"},
        {2, 2, "exclude each other"},
    };
    for (const Bad& b : bad) {
        // The string is shared by all cases; without clearing it, a message left from an earlier
        // one could satisfy the search.
        error.clear();
        EXPECT_TRUE(AutoplayProgram::missions(b.quest, b.story, error).empty());
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

class Commands : public RuntimeFixture {
protected:
    // One button can be pressed, one is not interactable and one is inactive, so each refusal of a
    // press has its own cause.
    void SetUp() override {
        buildList({"Menu"});
        scene("Menu", R"({"objects": [
            {"name": "Panel", "children": [
                {"name": "Ok", "components": [{"type": "Button"}]},
                {"name": "Locked", "components": [{"type": "Button", "fields": {"interactable": false}}]},
                {"name": "Closed", "active": false, "components": [{"type": "Button"}]}]}]})");
        start("Menu");
    }
};

TEST_F(Commands, RefusalsComeBackAsErrorsThatNameTheCommandAndTheReason) {
    // The callback runs one frame of the game at the same step the commands are given. It holds
    // the fixture by reference, so cmd must not outlive the test.
    BotCommands cmd(*rt, 1.0f / 60, [&] { rt->frame(1.0f / 60); });
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The scene has no weapon, which is why a bare fire is refused. 1.5 is a number, but not one
    // that the int kind accepts.
    const Case cases[] = {
        {{}, "an empty command"},
        {{"dance"}, "no scenario command \"dance\""},
        {{"frames"}, "usage: frames N"},
        {{"frames", "1", "2"}, "usage: frames N"},
        {{"frames", "two"}, "\"two\" is not a number"},
        {{"press", "/Panel/Locked"}, "not interactable"},
        {{"press", "/Panel/Closed"}, "inactive"},
        {{"press", "/Panel/Nowhere"}, "/Panel/Nowhere"},
        {{"set-key", "Quest", "int", "1.5"}, "not an integer"},
        {{"fire"}, "an active weapon controller"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(cmd.run(c.args, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(Commands, AcceptedCommandsActOnTheGame) {
    BotCommands cmd(*rt, 1.0f / 60, [&] { rt->frame(1.0f / 60); });
    int taps = 0;
    rt->FindPath("/Panel/Ok")->GetComponent<Button>()->clicked.push_back([&] { ++taps; });
    // Read before any command, so the last check also proves that press and set-key ran no frames
    // of their own.
    const uint64_t frame = rt->time().frameCount;
    std::string error;
    EXPECT_TRUE(cmd.run({"press", "/Panel/Ok"}, &error)) << error;
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(cmd.run({"set-key", "Quest", "int", "7"}, &error)) << error;
    EXPECT_EQ(rt->settings().GetInt("Quest"), 7);
    cmd.frames(3);
    EXPECT_EQ(rt->time().frameCount, frame + 3);
}

class KeptNpcList : public RuntimeFixture {};

// The bot's kept list answers what a walk of the scene answers after every kind of change.
TEST_F(KeptNpcList, KeepsUpWithSpawnsDeathsHidingAndMoves) {
    buildList({"Street"});
    scene("Street", R"({"objects": [
        {"name": "Crowd", "children": [
            {"name": "A", "components": [{"type": "CharacterDamage"}]},
            {"name": "B", "components": [{"type": "CharacterDamage"}]}]},
        {"name": "Hidden", "active": false, "children": [
            {"name": "C", "components": [{"type": "CharacterDamage"}]}]},
        {"name": "Corner"}]})");
    start("Street");
    // One finder serves all the steps, so its list must follow changes made after it was first
    // asked.
    TargetFinder finder(*rt);
    // Joins the names in list order, so a right set of NPCs in the wrong order fails too.
    auto names = [](const std::vector<CharacterDamage*>& npcs) {
        std::string s;
        for (CharacterDamage* c : npcs) s += c->gameObject().name;
        return s;
    };
    // The changes add up. Once A sits under Corner, scene order is B, C, A, D; hiding Crowd then
    // removes only B, as A has left that group.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* npcs;
    } steps[] = {
        {"the scene as loaded", [] {}, "AB"},
        {"a spawned NPC", [&] { rt->CreateObject("D")->AddComponent<CharacterDamage>(); }, "ABD"},
        {"a hidden group shown", [&] { at("/Hidden")->SetActive(true); }, "ABCD"},
        {"an NPC moved to the end of the scene",
         [&] { at("/Crowd/A")->transform().SetParent(&at("/Corner")->transform()); }, "BCAD"},
        {"a group hidden", [&] { at("/Crowd")->SetActive(false); }, "CAD"},
        {"an NPC destroyed", [&] { rt->Destroy(at("/Hidden/C")); }, "AD"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        rt->frame(1.0f / 60);
        // The fresh search is checked first: if it passes and the next line fails, the finder's
        // list is what fell behind.
        EXPECT_EQ(names(rt->FindObjectsOfType<CharacterDamage>()), s.npcs);
        EXPECT_EQ(names(finder.sceneNpcs()), s.npcs);
    }
}

}  // namespace
}  // namespace scope::test
