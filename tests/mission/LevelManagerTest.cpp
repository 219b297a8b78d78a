// Mission control's own rules, on a small level scene: the objectives of a level-mode mission,
// kill reports, the restriction, the special attack, the countdown and its label.
#include <gtest/gtest.h>

#include <limits>

#include "MissionFixture.h"
#include "platform/devices/ServicesSystem.h"
#include "kit/NpcController.h"
#include "platform/media/Animator.h"
#include "platform/media/Light.h"
#include "platform/ui/UIRect.h"

namespace scope::test {
namespace {

using LevelManagerTest = MissionFixture;

std::vector<standin::LocationDamage*> bodyParts(GameObject* npc) {
    std::vector<standin::LocationDamage*> out;
    npc->GetComponentsInChildren(out, true);
    return out;
}

GameObject* child(GameObject* parent, const std::string& name, int nth = 0) {
    for (GameObject* c : parent->children())
        if (c->name == name && nth-- == 0) return c;
    return nullptr;
}

TEST_F(LevelManagerTest, SetUpFillsObjectivesAndTargetPanelInSlotOrder) {
    startLevel(1, 0, 1);
    frames(1, kFrame);
    LevelManager& m = manager();
    EXPECT_EQ(m.targets(), (std::vector<std::string>{"Guard", "Driver"}));
    EXPECT_EQ(*m.Amount, (std::vector<std::int32_t>{2, 1}));
    EXPECT_FALSE(m.restricted());
    // The two matching kinds, in objective order, in the first two slots with their counts.
    EXPECT_TRUE(active("/HUD/TargetPanel/Guard"));
    EXPECT_TRUE(active("/HUD/TargetPanel/Driver"));
    EXPECT_FALSE(active("/HUD/TargetPanel/Courier"));
    EXPECT_EQ(textAt("/HUD/TargetPanel/Guard"), "2");
    EXPECT_EQ(textAt("/HUD/TargetPanel/Driver"), "1");
    EXPECT_EQ(at("/HUD/TargetPanel/Guard")->GetComponent<UIRect>()->position, (Vec2{10, 0}));
    EXPECT_EQ(at("/HUD/TargetPanel/Driver")->GetComponent<UIRect>()->position, (Vec2{10, -50}));
    // Every zone group sleeps until play starts; the statement popup opened on the next frame.
    EXPECT_FALSE(active("/Zones/Zone1"));
    frames(1, kFrame);
    EXPECT_TRUE(active("/Popups/Info"));
    EXPECT_EQ(textAt("/Popups/Info"), "Both guards and the driver.");
    EXPECT_EQ(rt->time().timeScale(), 0.0f);
    // Kills count down on the panel; a kind taken down leaves it and the rest close up.
    m.AfterStartok();
    m.StartOk();
    m.targetKilled("Guard");
    EXPECT_EQ(textAt("/HUD/TargetPanel/Guard"), "1");
    m.targetKilled("Guard");
    EXPECT_FALSE(active("/HUD/TargetPanel/Guard"));
    EXPECT_TRUE(active("/HUD/TargetPanel/Driver"));
    EXPECT_EQ(textAt("/HUD/TargetPanel/Driver"), "1");
    EXPECT_EQ(at("/HUD/TargetPanel/Driver")->GetComponent<UIRect>()->position, (Vec2{10, 0}));
}

TEST_F(LevelManagerTest, PlayStartPlacesThePlayerAndWakesOnlyTheMissionsGroup) {
    startLevel(1, 0, 1);
    frames(2, kFrame);
    startPlay();
    GameObject* player = at("/Player");
    EXPECT_NEAR(player->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(player->transform().eulerAngles().y, 15, 1e-3);
    // The rifle in view points where its camera looks, whatever the player's heading was.
    const Vec3 ahead{0, 0, 1};
    EXPECT_GT(dot(at("/Player/Camera/Weapon")->transform().rotation() * ahead, at("/Player/Camera")->transform().rotation() * ahead),
              0.9999f);
    EXPECT_TRUE(active("/Zones/Zone1"));
    EXPECT_FALSE(active("/Zones/Zone0"));
    EXPECT_FALSE(active("/Zones/Zone2"));
    // The NPCs are free-standing now and stay awake whatever happens to their old group.
    EXPECT_TRUE(at("/Zones/Zone1")->children().empty());
    manager().disableEnemies();
    int awakeGuards = 0;
    for (GameObject* r : rt->roots()) awakeGuards += r->name == "Guard" && r->activeInHierarchy();
    EXPECT_EQ(awakeGuards, 2);
    EXPECT_NEAR(manager().timeLeft, 150.0f - kFrame, 1e-4);
}

// Through the briefing the mission's people stand at their start points, drawn but held: they
// neither think nor walk, and their group's clocks wait; play starts them as before.
TEST_F(LevelManagerTest, TheBriefingShowsTheMissionsPeopleStandingStill) {
    json clock = object("Clock", json::array({component("TimelinePlayer",
                                                       {{"duration", 0.2},
                                                        {"onStopped", {{{"target", "/Flag"}, {"op", "SetActive"}, {"arg", true}}}}})}));
    extraObjects.push_back(object("Briefed", json::array(), json::array({npc("Guard"), clock}), false));
    extraObjects.push_back(object("Flag", json::array(), json::array(), false));
    managerFields["zoneEnemies"] = {"/Zones/Zone0", "/Briefed", "/Zones/Zone2"};
    startLevel(1, 0, 1);
    frames(2, kFrame);
    manager().AfterStartok();
    seconds(1);
    ASSERT_TRUE(active("/Briefed/Guard")) << "the mission's people show in the briefing";
    EXPECT_FALSE(active("/Zones/Zone0"));
    auto* npc = at("/Briefed/Guard")->GetComponent<NpcController>();
    EXPECT_FALSE(npc->isActiveAndEnabled()) << "held while the briefing shows";
    EXPECT_TRUE(at("/Briefed/Guard/Model")->GetComponent<Animator>()->isActiveAndEnabled()) << "still drawn in a stance";
    EXPECT_FALSE(active("/Flag")) << "the group's clock waits for play";

    manager().StartOk();
    frames(1, kFrame);
    EXPECT_TRUE(npc->isActiveAndEnabled());
    seconds(0.3);
    EXPECT_TRUE(active("/Flag")) << "the clock ran from play's start";
}

TEST_F(LevelManagerTest, KillReportsStripWhiteSpaceAndPayForEveryName) {
    startLevel(1, 0, 1);
    frames(2, kFrame);
    startPlay();
    LevelManager& m = manager();
    struct Case {
        const char* name;
        std::vector<std::int32_t> after;
    };
    // One kill each, in order: guard counts go 2 -> 1 -> 0 -> 0, the driver's 1 -> 0.
    const Case cases[] = {
        {"Guard  ", {1, 1}},
        {" G u a r d\t\r\n", {0, 1}},
        {"guard", {0, 1}},           // case-sensitive: no match
        {"Guard", {0, 1}},           // no count left: not driven below zero
        {"Driver\xC2\xA0", {0, 0}},  // a no-break space is white space as well
    };
    int paid = coins();
    for (const Case& c : cases) {
        m.targetKilled(c.name);
        paid += 100;
        EXPECT_EQ(*m.Amount, c.after) << "after \"" << c.name << "\"";
        EXPECT_EQ(coins(), paid) << "after \"" << c.name << "\"";
    }
    EXPECT_FALSE(MissionTestAccess::failed(m));
}

TEST_F(LevelManagerTest, RestrictedMissionFailsOnceOnAKillThatCountsForNothing) {
    startLevel(1, 0, 2);
    frames(2, kFrame);
    startPlay();
    LevelManager& m = manager();
    ASSERT_TRUE(m.restricted());
    // A kill that counts for one objective does not fail against the other.
    m.targetKilled("Spotter");
    seconds(1.5);
    EXPECT_FALSE(MissionTestAccess::failed(m));
    EXPECT_FALSE(active("/Popups/Fail"));
    EXPECT_EQ(LevelManager::SkipCounter, 0);
    // A bystander, and a kind whose count is used up, each start one failure sequence.
    m.targetKilled("Civilian");
    EXPECT_TRUE(MissionTestAccess::failed(m));
    EXPECT_EQ(coins(), 200);
    seconds(1.1);
    EXPECT_EQ(LevelManager::SkipCounter, 1);
    EXPECT_TRUE(active("/Popups/Fail"));
    m.targetKilled("Spotter");
    seconds(0.2);  // the stop request froze the game behind the popup
    EXPECT_EQ(rt->time().timeScale(), 0.0f);
    rt->time().setTimeScale(1, "test");
    seconds(1.1);
    EXPECT_EQ(LevelManager::SkipCounter, 0);  // the second failure showed the skip offer
    EXPECT_TRUE(active("/Popups/FailSkip"));
}

TEST_F(LevelManagerTest, OnlyTheMissionsMarkerShowsAndItsOwnSunLightsTheBriefing) {
    struct Case {
        int quest;
        int marker;  // the one arrow shown, -1 none
        bool ownSun;
        int levelMode = 1;
        bool tutorial = false;
    } cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, false}, {4, -1, false},
                 // The tutorial: no mission marker, and mission 2's night stays in its group.
                 {1, -1, false, 1, true}};
    for (const Case& c : cases) {
        startLevel(c.levelMode, c.levelMode == 0 ? 1 : 0, c.quest);
        if (c.tutorial) rt->settings().SetInt(keys::PlayTutorial, 1);
        // Mission 2 plays at night: its sun waits in its zone group.
        rt->CreateObject("Zone1Sun", at("/Zones/Zone1"))->AddComponent<Light>()->night = 1;
        frames(2, kFrame);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(active("/Arrows/A" + std::to_string(i)), i == c.marker) << "quest " << c.quest << ", arrow " << i;
        // Before play starts, while the statement and the briefing show.
        Light* sun = rt->FindObjectOfType<Light>();
        EXPECT_EQ(sun != nullptr, c.ownSun) << "quest " << c.quest << (c.tutorial ? ", tutorial" : "");
        if (sun) {
            EXPECT_EQ(sun->night, 1.0f);
        }
        EXPECT_FALSE(active("/Zones/Zone1/Guard")) << "the zone itself still waits for play";
    }
}

// The zone groups' suns are the missions' times of day; a chapter is lit by the one it names,
// or by the city's own daylight, never by whichever group's sun was found last.
TEST_F(LevelManagerTest, AStoryChapterIsLitByItsOwnSunOrByDay) {
    extraObjects.push_back(object("Skies", json::array(),
                                  json::array({object("Zone3", json::array(),
                                                      json::array({object("Night", json::array({component("Light", {{"night", 1}})})),
                                                                   object("Dusk", json::array({component("Light", {{"night", 0.45}})}))}))})));
    managerFields["zoneEnemies"] = {"/Zones/Zone0", "/Zones/Zone1", "/Zones/Zone2", "/Skies/Zone3"};
    managerFields["storySkies"] = {nullptr, "/Skies/Zone3/Dusk"};
    struct Case {
        int chapter;
        float night;  // of the one sun lit, -1 none
    } cases[] = {{0, -1}, {1, 0.45f}, {4, -1}};
    for (const Case& c : cases) {
        startLevel(0, 1, 0);
        rt->settings().SetInt(keys::StartCutscene, 1);
        rt->settings().SetInt(keys::StoryLevel, c.chapter);
        frames(2, kFrame);
        std::vector<Light*> lit;
        for (Light* l : rt->FindObjectsOfType<Light>())
            if (l->isActiveAndEnabled()) lit.push_back(l);
        ASSERT_EQ(lit.size(), c.night < 0 ? 0u : 1u) << "chapter " << c.chapter;
        if (!lit.empty()) {
            EXPECT_EQ(lit[0]->night, c.night);
        }
        EXPECT_FALSE(active("/Arrows/A0")) << "chapter " << c.chapter;
    }
}

TEST_F(LevelManagerTest, LastKillStartsTheSuccessSequenceOnTheNextFrame) {
    startLevel(1, 0, 0);
    frames(2, kFrame);
    startPlay();
    LevelManager& m = manager();
    m.targetKilled("Courier");
    EXPECT_TRUE(active("/Arrows/A0"));
    frames(1, kFrame);
    EXPECT_FALSE(active("/Arrows/A0"));
    EXPECT_FALSE(m.startLevel);
    seconds(0.45);
    EXPECT_FALSE(active("/Popups/Banner"));
    seconds(0.1);
    EXPECT_TRUE(active("/Popups/Banner"));
    EXPECT_EQ(rt->audio().history.back(), "success");
    seconds(3.9);
    EXPECT_FALSE(active("/Popups/Success"));
    seconds(0.1);
    EXPECT_TRUE(active("/Popups/Success"));
    EXPECT_TRUE(at("/Player/Rig")->GetComponent<PlayerController>()->zoomEnd);
}

TEST_F(LevelManagerTest, EmptyObjectiveListIsAccomplishedAtOnceAndSkipsTheSpecialAttack) {
    catalogue = {{"Nothing to do.", {}, false}};
    startLevel(1, 0, 0);
    frames(1, kFrame);  // the set-up of the first frame
    EXPECT_TRUE(manager().Amount->empty());
    EXPECT_EQ(countLogged("Do Speacial Attack in Level Mode"), 0);
    frames(1, kFrame);
    EXPECT_FALSE(manager().startLevel);
}

TEST_F(LevelManagerTest, QuestBeyondTheCatalogueKeepsTheDefaultObjectives) {
    managerFields["startLevel"] = true;
    startLevel(1, 0, 7);
    frames(1, kFrame);
    EXPECT_EQ(countLogged("No further quests are added !"), 1);
    EXPECT_EQ(manager().targets(), std::vector<std::string>(9));
    EXPECT_EQ(*manager().Amount, std::vector<std::int32_t>(12, 0));
    frames(1, kFrame);
    EXPECT_FALSE(manager().startLevel);  // twelve zero counts: accomplished
}

// A stored level or chapter far beyond the tables (a profile edited by hand) is read as one
// past the last, the tables' "no such mission", with a line naming the key, instead of
// overflowing the level's numbering.
TEST_F(LevelManagerTest, StoredLevelAndChapterFarBeyondTheTablesReadAsOnePastTheLast) {
    startLevel(1, 0, std::numeric_limits<int>::max());
    rt->settings().SetInt(keys::StoryLevel, std::numeric_limits<int>::max());
    frames(1, kFrame);
    EXPECT_EQ(manager().questId, 12);
    EXPECT_EQ(manager().QuestID, 13);
    EXPECT_EQ(countLogged("No further quests are added !"), 1);
    EXPECT_EQ(manager().storylevel, 5);
    EXPECT_EQ(manager().StoryLevelID, 6);
    size_t named = 0;
    for (const std::string& l : rt->log().lines())
        named += l.find("\"Quest\" is 2147483647") != std::string::npos ||
                 l.find("\"storylevel\" is 2147483647") != std::string::npos;
    EXPECT_EQ(named, 2u);
}

TEST_F(LevelManagerTest, SpecialAttackConditions) {
    startLevel(1, 0, 0);
    StoredSettings& store = rt->settings();
    frames(1, kFrame);
    // Mission 0's first objective is a single target: the set-up put every NPC with more than
    // 1 hit point into the special-attack state (the groups were still awake then).
    GameObject* courier = child(at("/Zones/Zone0"), "Courier");
    GameObject* weak = child(at("/Zones/Zone0"), "Walker");
    for (auto* part : bodyParts(courier)) {
        EXPECT_TRUE(part->specialAttack);
        EXPECT_EQ(part->sloMoKillChance, 1.0f);
        EXPECT_EQ(part->bodyPart, standin::BodyPart::Head);
        EXPECT_EQ(part->damageMultiplier, 100.0f);
    }
    for (auto* part : bodyParts(weak)) EXPECT_FALSE(part->specialAttack);

    auto reset = [&] {
        std::vector<standin::LocationDamage*> all = rt->FindObjectsOfType<standin::LocationDamage>(true);
        for (auto* p : all) p->specialAttack = false;
    };
    auto attacked = [&](GameObject* npc) { return bodyParts(npc)[0]->specialAttack; };
    GameObject* guard = child(at("/Zones/Zone1"), "Guard");
    at("/Zones/Zone1")->SetActive(true);
    LevelManager& m = manager();

    struct Case {
        int levelMode, storyMode;
        std::vector<std::int32_t> amounts;
        int killcounter, index;
        bool applies;
        bool wanted = true;  // the selected mission's specialAttack
    };
    const Case cases[] = {
        {1, 0, {1}, 0, 0, true},      // level mode: the objective's count is exactly 1
        {1, 0, {2}, 0, 0, false},
        {1, 0, {0}, 0, 0, false},
        {1, 0, {2, 1}, 0, 1, true},
        {1, 0, {1}, 0, 3, false},     // no such objective: nothing (and no crash)
        {1, 0, {1}, 0, 0, false, false},  // a mission fought shot by shot
        {0, 1, {5}, 1, 1, true},      // story mode: the index equals the kill count
        {0, 1, {5}, 1, 1, true, false},   // the level catalogue's wish is not the story's
        {0, 1, {5}, 1, 0, false},
        {0, 0, {1}, 0, 0, false},     // neither mode
    };
    LevelMission* catalogue = m.GetComponent<LevelMission>();
    ASSERT_NE(catalogue, nullptr);
    for (const Case& c : cases) {
        reset();
        catalogue->levels[0].specialAttack = c.wanted;
        ASSERT_TRUE(catalogue->setQuest(0));
        store.SetInt(keys::LevelMode, c.levelMode);
        store.SetInt(keys::StoryMode, c.storyMode);
        *m.Amount = c.amounts;
        m.killcounter = c.killcounter;
        m.DoSpecialAtttack(c.index);
        EXPECT_EQ(attacked(guard), c.applies) << "level " << c.levelMode << " story " << c.storyMode << " index "
                                              << c.index << " wanted " << c.wanted;
        EXPECT_FALSE(attacked(child(at("/Zones/Zone2"), "Spotter")));  // asleep: not touched
    }
}

TEST_F(LevelManagerTest, MinutesAndSecondsDropWholeHours) {
    const std::pair<int, const char*> cases[] = {
        {1500, "25:00"}, {150, "02:30"}, {3725, "02:05"}, {0, "00:00"}, {59, "00:59"}, {3600, "00:00"},
        {7199, "59:59"},
    };
    for (auto [secs, shown] : cases) EXPECT_EQ(MissionTestAccess::Method1(secs), shown) << secs;
}

TEST_F(LevelManagerTest, CountdownExpiresOnlyBelowZeroAndStandsStillWhileFrozen) {
    startLevel(1, 0, 1);
    frames(2, kFrame);
    startPlay();
    LevelManager& m = manager();
    m.timeLeft = 1.0f;
    frames(1, 0.5f);
    EXPECT_EQ(textAt("/HUD/Timer"), "00:00");  // 0.5 s, truncated
    rt->time().setTimeScale(0, "test");
    frames(10, 0.5f);
    EXPECT_EQ(m.timeLeft, 0.5f);
    rt->time().setTimeScale(1, "test");
    frames(1, 0.5f);
    EXPECT_EQ(m.timeLeft, 0.0f);  // exactly zero: not expired
    frames(1, 0.0f);
    EXPECT_EQ(m.timeLeft, 0.0f);
    EXPECT_TRUE(active("/HUD/Controls"));
    frames(1, kFrame);  // below zero: expired, held at 0, failure sequence
    EXPECT_FALSE(active("/HUD/Controls"));
    EXPECT_EQ(m.timeLeft, 0.0f);
    seconds(1.1);
    EXPECT_TRUE(active("/Popups/Fail"));
    // It runs once per level: a later pickup changes the number, nothing restarts it.
    rt->time().setTimeScale(1, "test");
    m.timeLeft = 10;
    seconds(1);
    EXPECT_EQ(m.timeLeft, 10.0f);
}

// A won mission stays won: the clock stops at the last kill, and nothing that comes after it
// (the clock running out, a target's escape, an empty rifle, the player shot dead while the
// success banner shows) puts a failure over the success popup.
TEST_F(LevelManagerTest, AWonMissionStopsTheClockAndNothingAfterTheLastKillFailsIt) {
    const char* lateFaults[] = {"time-out", "escape", "empty rifle", "player killed"};
    for (const char* fault : lateFaults) {
        SCOPED_TRACE(fault);
        startLevel(1, 0, 0);
        frames(2, kFrame);
        startPlay();
        LevelManager& m = manager();
        m.timeLeft = 0.2f;
        m.targetKilled("Courier");
        frames(1, kFrame);
        ASSERT_TRUE(m.won());
        const float stopped = m.timeLeft;
        const std::string fault_ = fault;
        if (fault_ == "escape") m.escapedTarget("Courier");
        if (fault_ == "empty rifle") m.outOfAmmo();
        if (fault_ == "player killed") {
            m.failBecause(LevelManager::FailCause::PlayerKilled);
            m.GameOver();
        }
        seconds(5);
        EXPECT_EQ(m.timeLeft, stopped);
        EXPECT_FALSE(MissionTestAccess::failed(m));
        EXPECT_FALSE(active("/Popups/Fail"));
        EXPECT_FALSE(active("/Popups/FailSkip"));
        EXPECT_EQ(LevelManager::SkipCounter, 0);
        EXPECT_TRUE(active("/Popups/Success"));
    }
}

// HOME on a won mission keeps what NEXT keeps: the next mission unlocked and chosen, or the
// next chapter the one to play. HOME on a mission not won moves nothing on.
TEST_F(LevelManagerTest, HomeAfterAWinKeepsTheProgressThatNextWouldKeep) {
    struct Case {
        int levelMode, storyMode;
        bool win;
        int savedQuest, quest, storyLevel;  // stored after HOME
    } cases[] = {
        {1, 0, true, 1, 1, 0},
        {1, 0, false, 0, 0, 0},
        {0, 1, true, 0, 0, 1},
        {0, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.levelMode ? "mission" : "chapter") + (c.win ? ", won" : ", not won"));
        startLevel(c.levelMode, c.storyMode, 0);
        frames(2, kFrame);
        startPlay();
        LevelManager& m = manager();
        if (c.win) {
            if (c.levelMode) m.targetKilled("Courier");
            else MissionTestAccess::storyWon(m);
            frames(1, kFrame);
            ASSERT_TRUE(m.won());
        }
        m.Home();
        StoredSettings& store = rt->settings();
        EXPECT_EQ(store.GetInt(keys::SavedQuest), c.savedQuest);
        EXPECT_EQ(store.GetInt(keys::Quest), c.quest);
        EXPECT_EQ(store.GetInt(keys::StoryLevel), c.storyLevel);
    }
}

}  // namespace
}  // namespace scope::test

namespace scope::test {
namespace {

using MenusTest = MissionFixture;

TEST_F(MenusTest, MovingOnUnlocksTheNextMissionOrReplaysTheLast) {
    struct Case {
        int quest, savedBefore, questAfter, savedAfter;
    };
    // A catalogue of three: missions 0 and 1 lead on, the last one is played again.
    const Case cases[] = {{0, 0, 1, 1}, {1, 5, 2, 5}, {2, 1, 2, 1}};
    for (const Case& c : cases) {
        startLevel(1, 0, c.quest);
        rt->settings().SetInt(keys::SavedQuest, c.savedBefore);
        frames(2, kFrame);
        manager().skipLevel();
        EXPECT_EQ(rt->settings().GetInt(keys::Quest), c.questAfter) << c.quest;
        EXPECT_EQ(rt->settings().GetInt(keys::SavedQuest), c.savedAfter) << c.quest;
        frames(1, kFrame);
        EXPECT_EQ(rt->activeScene(), "VirirLevelScene");
    }
}

TEST_F(MenusTest, StarsOfferTheStoreAboveThreeAndTheMailLink) {
    json stars = json::array();
    for (int i = 1; i <= 5; ++i) stars.push_back(object("S" + std::to_string(i), json::array({image()})));
    extraObjects.push_back(object("Stars", json::array(), stars));
    extraObjects.push_back(object("Rate"));
    extraObjects.push_back(object("Comment"));
    managerFields["stars"] = {"/Stars/S1:Image", "/Stars/S2:Image", "/Stars/S3:Image", "/Stars/S4:Image",
                              "/Stars/S5:Image"};
    managerFields["rateBtn"] = "/Rate";
    managerFields["commentBtn"] = "/Comment";
    startLevel(1, 0, 0);
    frames(1, kFrame);
    struct Case {
        int number, lit;
        bool store;
    };
    const Case cases[] = {{3, 3, false}, {4, 4, true}, {0, 0, false}, {5, 5, true}, {9, 5, true}, {-2, 0, false}};
    for (const Case& c : cases) {
        manager().StarsSelection(c.number);
        int lit = 0;
        for (GameObject* s : at("/Stars")->children()) lit += s->GetComponent<Image>()->enabled();
        EXPECT_EQ(lit, c.lit) << c.number;
        EXPECT_EQ(at("/Rate")->activeSelf(), c.store) << c.number;
        EXPECT_EQ(at("/Comment")->activeSelf(), !c.store) << c.number;
    }
    manager().SendEmail();
    EXPECT_EQ(rt->platform().openedUrls.back(), "mailto:?subject=&body=");
    manager().mailto = "a@b.example";
    manager().subject = "Hi there";
    manager().body = "x&y";
    manager().SendEmail();
    EXPECT_EQ(rt->platform().openedUrls.back(), "mailto:a@b.example?subject=Hi there&body=x&y");
}

TEST_F(MenusTest, StoryNextStepsThroughTheChaptersAndResetsAfterTheLast) {
    startLevel(0, 1, 0);
    rt->settings().SetInt(keys::StartCutscene, 1);
    rt->settings().SetInt(keys::StoryLevel, 3);
    frames(1, kFrame);
    manager().nextLevel();
    EXPECT_EQ(rt->settings().GetInt(keys::StoryLevel), 4);
    EXPECT_EQ(rt->settings().GetInt(keys::StoryMode), 1);
    frames(1, kFrame);
    EXPECT_EQ(rt->activeScene(), "Loading");

    startLevel(0, 1, 0);
    rt->settings().SetInt(keys::StartCutscene, 1);
    rt->settings().SetInt(keys::StoryLevel, 4);
    frames(1, kFrame);
    manager().nextLevel();
    EXPECT_EQ(rt->settings().GetInt(keys::StoryLevel), 0);
    EXPECT_FALSE(rt->settings().HasKey(keys::StartCutscene));
    EXPECT_EQ(rt->settings().GetInt(keys::OnModeSelection), 1);
    EXPECT_EQ(rt->settings().GetInt(keys::ModeCompleted), 1);
    frames(1, kFrame);
    EXPECT_EQ(rt->activeScene(), "InAppPurchase");
}

TEST_F(MenusTest, HomeWithNeitherModeSendsNoEvent) {
    startLevel(0, 0, 0);
    frames(1, kFrame);
    auto& log = services(*rt).analyticsLog();
    const size_t before = log.events().size();
    manager().Home();
    EXPECT_EQ(log.events().size(), before);
    frames(1, kFrame);
    EXPECT_EQ(rt->activeScene(), "MainMenu");
}

}  // namespace
}  // namespace scope::test
