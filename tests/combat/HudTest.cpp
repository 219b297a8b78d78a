// The combat HUD: the ammunition label and its out-of-ammunition report, and the body-part
// shot announcement.
#include "CombatFixture.h"
#include "combat/AchievementUI.h"
#include "combat/AmmoText.h"
#include "kit/InputState.h"
#include "kit/WeaponController.h"
#include "mission/level_manager.h"
#include "platform/ui/Text.h"

namespace scope::test {
namespace {

// Checks the ammunition label, the mission failure that follows running dry, and the body-part
// shot announcement. Most tests play the weapon's part by writing counts into AmmoText and
// stepping a frame; one lets a real WeaponController do it. A drop to empty with fire held starts
// a delay, after which the report reaches LevelManager and failed() turns true. Since the label
// compares what it sees over time, the order of the counts matters as much as their final values.
class Hud : public CombatFixture {
protected:
    void SetUp() override {
        json objects = {
            gameManager(),
            {{"name", "Player"}, {"tag", "Player"}, {"components", {{{"type", "InputState"}}}}},
            {{"name", "Ammo"},
             {"components", {{{"type", "Text"}}, {{"type", "AmmoText"}, {"fields", {{"levelManager", "/GameManager:LevelManager"}}}}}}},
            {{"name", "Shot"}, {"active", false}, {"components", {{{"type", "Text"}}}}},
            {{"name", "Announcer"}, {"components", {{{"type", "AchievementUI"}, {"fields", {{"bodyShotText", "/Shot:Text"}}}}}}},
        };
        play(objects);
    }
    AmmoText* ammo() { return at("/Ammo")->GetComponent<AmmoText>(); }
    std::string label() { return at("/Ammo")->GetComponent<Text>()->text; }
    InputState* input() { return at("/Player")->GetComponent<InputState>(); }
    LevelManager* level() { return at("/GameManager")->GetComponent<LevelManager>(); }
    // Each call is one state the label gets to see, because the frame runs after both numbers are
    // set. Two calls in a row therefore make a transition.
    void counts(int magazine, int spare) {
        ammo()->ammoGui = magazine;
        ammo()->ammoGui2 = spare;
        frames(1);
    }
};

TEST_F(Hud, LastBulletFiredWithTheFireHeldFailsTheMissionEightSecondsLater) {
    counts(1, 0);
    EXPECT_EQ(label(), "1 / 0");
    // Fire must be held before the counts drop, since the report depends on it at the moment the
    // label sees zero.
    input()->fireHold = true;
    counts(0, 0);
    EXPECT_EQ(label(), "0 / 0");
    // 7.9 and then 0.2 more seconds bracket the delay: not failed just before eight seconds,
    // failed at 8.1.
    gameSeconds(7.9);
    EXPECT_FALSE(level()->failed());
    gameSeconds(0.2);
    EXPECT_TRUE(level()->failed()) << "outOfAmmo reached mission control";
}

TEST_F(Hud, WithoutAControllerTheReportIsLoggedInstead) {
    // Same sequence as the test above, so the missing reference is the only difference, and the
    // report must end in the log without a crash.
    ammo()->levelManager = nullptr;
    counts(1, 0);
    input()->fireHold = true;
    counts(0, 0);
    gameSeconds(8.1);
    EXPECT_FALSE(level()->failed());
    EXPECT_TRUE(loggedLine("AmmoText: out of ammunition, but levelManager is not set: the mission cannot be failed"));
}

TEST_F(Hud, NoReportWithoutTheFireHeldOrWithoutSeenAmmunition) {
    // Each row lacks one condition for the report: fire held, ammunition seen earlier, or
    // magazines shown. With showMags off the label prints the spare count alone, so {0, 12} reads
    // "Ammo : 12".
    struct Case {
        const char* label;
        std::vector<std::pair<int, int>> steps;
        bool held;
        bool showMags;
        std::string text;
    } cases[] = {
        {"emptied by a reload, fire not held", {{1, 5}, {0, 5}, {5, 0}, {0, 0}}, false, true, "0 / 0"},
        {"starts empty", {{0, 0}}, true, true, "0 / 0"},
        {"no magazines", {{0, 12}}, true, false, "Ammo : 12"},
        {"no magazines, emptied", {{1, 1}, {0, 0}}, true, false, "Ammo : 0"},
    };
    for (const Case& c : cases) {
        // Rebuilds the scene for each row, so neither a pending delay nor the ammunition seen by
        // one label carries over to the next.
        SetUp();
        ammo()->showMags = c.showMags;
        input()->fireHold = c.held;
        for (auto [m, s] : c.steps) counts(m, s);
        EXPECT_EQ(label(), c.text) << c.label;
        // Nine seconds outlast the eight-second delay, so a report started by mistake would have
        // arrived by now.
        gameSeconds(9);
        EXPECT_FALSE(level()->failed()) << c.label;
    }
}

TEST_F(Hud, TheWeaponWritesItsCountsIntoTheLabelAndItsLastShotFails) {
    json objects = {
        gameManager(),
        {{"name", "Player"}, {"tag", "Player"}, {"components", {{{"type", "InputState"}}}}},
        {{"name", "Gun"},
         {"components", {{{"type", "WeaponController"}, {"fields", {{"magazineSize", 1}, {"magazineAmmo", 1}, {"spareAmmo", 0}, {"input", "/Player:InputState"}}}}}}},
        {{"name", "Hud"},
         {"active", false},  // hidden while the counts first arrive
         {"children",
          {{{"name", "Ammo"},
            {"components",
             {{{"type", "Text"}}, {{"type", "AmmoText"}, {"fields", {{"levelManager", "/GameManager:LevelManager"}}}}}}}}}},
    };
    play(objects);
    // The counts written while the label was hidden must survive until it is shown: the first
    // visible frame already has to read "1 / 0".
    at("/Hud")->SetActive(true);
    frames(1);
    EXPECT_EQ(at("/Hud/Ammo")->GetComponent<Text>()->text, "1 / 0");
    at("/Player")->GetComponent<InputState>()->fireHold = true;
    // Fire stays held, yet one shot is all the single loaded round allows. The second frame gives
    // the label time to show the new count.
    frames(2);
    EXPECT_EQ(at("/Gun")->GetComponent<WeaponController>()->shotsFired(), 1);
    EXPECT_EQ(at("/Hud/Ammo")->GetComponent<Text>()->text, "0 / 0");
    gameSeconds(8.1);
    EXPECT_TRUE(level()->failed());
}

TEST_F(Hud, ShotAnnouncementShowsForTwoSecondsAfterOne) {
    auto* ui = at("/Announcer")->GetComponent<AchievementUI>();
    ui->shotAtBodyPart("neck");
    EXPECT_EQ(at("/Shot")->GetComponent<Text>()->text, "NeckShot");
    // Checked at 0.9, 1.1 and 3.1 seconds after the call: hidden, shown, hidden again. The text
    // itself is set at once, while the object is still inactive.
    gameSeconds(0.9);
    EXPECT_FALSE(at("/Shot")->activeSelf());
    gameSeconds(0.2);
    EXPECT_TRUE(at("/Shot")->activeSelf());
    gameSeconds(2.0);
    EXPECT_FALSE(at("/Shot")->activeSelf());
    // Names that match no part, including the capitalised "Head", leave the previous text alone
    // and log one line each, hence the count of 3.
    for (const char* bad : {"Head", "", "arm"}) {
        ui->shotAtBodyPart(bad);
        EXPECT_EQ(at("/Shot")->GetComponent<Text>()->text, "NeckShot") << bad;
    }
    EXPECT_EQ(countLogged("No Body Part found"), 3);
}

}  // namespace
}  // namespace scope::test
