// Mission control's additions to the kit: the player's death and a mine fail the mission, the
// starting view of each mission, the NPCs' animation state by mission.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "kit/LookController.h"
#include "kit/Mine.h"
#include "kit/NpcController.h"

namespace scope::test {
namespace {

using KitHooksTest = MissionFixture;

int animState(GameObject* npc) { return npc->GetComponentInChildren<Animator>(true)->GetInteger("AnimState"); }

TEST_F(KitHooksTest, PlayerDeathFailsTheMissionOnce) {
    startLevel(1, 0, 0);
    frames(2, kFrame);
    startPlay();
    auto* player = at("/Player/Rig")->GetComponent<PlayerController>();
    player->ApplyDamage(150);  // more than he has: one death
    player->ApplyDamage(30);   // a dead player ignores hits
    seconds(1.1);
    EXPECT_TRUE(active("/Popups/Fail"));
    EXPECT_EQ(LevelManager::SkipCounter, 1);
    rt->time().setTimeScale(1, "test");
    seconds(2);
    EXPECT_EQ(LevelManager::SkipCounter, 1);
    EXPECT_FALSE(active("/Popups/FailSkip"));
}

TEST_F(KitHooksTest, EveryBodyPartInAMineStartsItsOwnFailureASecondLater) {
    extraObjects.push_back(object("Mine", json::array({component("Mine", {{"armed", false}})})));
    extraObjects.push_back(object("Victim", json::array({component("Manager", {{"gameManager", "/GameManager"}})}),
                                  json::array({object("Head"), object("Chest"), object("Bag")})));
    startLevel(1, 0, 0);
    frames(2, kFrame);
    startPlay();
    at("/Victim/Head")->tag = "Flesh";
    at("/Victim/Chest")->tag = "Flesh";
    Mine& mine = *at("/Mine")->GetComponent<Mine>();
    // Two body parts in the same frame, and a bag that is no body part.
    MissionKitHooks::mineEntered(mine, *at("/Victim/Head"));
    MissionKitHooks::mineEntered(mine, *at("/Victim/Chest"));
    MissionKitHooks::mineEntered(mine, *at("/Victim/Bag"));
    seconds(0.95);
    EXPECT_EQ(LevelManager::SkipCounter, 0);
    EXPECT_FALSE(active("/Popups/Fail"));
    seconds(1.1);  // 1 s to GameOver, 1 s more to each failure popup
    EXPECT_TRUE(active("/Popups/Fail"));
    EXPECT_TRUE(active("/Popups/FailSkip"));  // the second failure of the run offers the skip
    EXPECT_EQ(LevelManager::SkipCounter, 0);
    EXPECT_EQ(countLogged("Mine: Victim names no level to fail"), 0);
}

TEST_F(KitHooksTest, StartingViewByMissionAndTheKitsOwnBeyondTheTable) {
    extraObjects.push_back(object("Look", json::array({component("LookController", {{"baseRotation", {1, 2, 3}}})})));
    struct Case {
        int quest;
        Vec3 euler;
        bool table;
    };
    const Case cases[] = {
        {0, {20.643f, 26.248f, 0}, true},   {5, {0, 90, 0}, true},
        {6, {26.689f, 88.06f, -5.055f}, true}, {11, {-0.653f, 77.552f, 0}, true},
        {12, {1, 2, 3}, false},             {-1, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        startLevel(0, 0, c.quest);
        frames(1, kFrame);
        auto* look = at("/Look")->GetComponent<LookController>();
        EXPECT_EQ(look->questNumber, c.quest);
        const Quat want = Quat::euler(c.euler);
        const float d = std::fabs(look->baseRotation.x * want.x + look->baseRotation.y * want.y +
                                  look->baseRotation.z * want.z + look->baseRotation.w * want.w);
        EXPECT_NEAR(d, 1.0f, 1e-5) << "quest " << c.quest;
    }
}

TEST_F(KitHooksTest, WakingNpcsTakeTheMissionsAnimationState) {
    struct Case {
        int levelMode, quest, state;
    };
    // Mission 0's NPCs start in the special stance 3, every other mission's in 0; outside
    // level mode the kit's own state stays (here: untouched, 0 after a forced 7).
    const Case cases[] = {{1, 0, 3}, {1, 1, 0}, {1, 2, 0}, {0, 0, 7}};
    for (const Case& c : cases) {
        startLevel(c.levelMode, 0, c.quest);
        frames(1, kFrame);
        GameObject* group = at("/Zones/Zone1");
        for (GameObject* npc : group->children()) npc->GetComponentInChildren<Animator>(true)->SetInteger("AnimState", 7);
        group->SetActive(true);
        for (GameObject* npc : group->children())
            EXPECT_EQ(animState(npc), c.state) << "level mode " << c.levelMode << " quest " << c.quest;
    }
}

TEST_F(KitHooksTest, MissionSixKeepsTheAnimationWhenAnNpcStops) {
    struct Case {
        int quest;
        float speed;
        int state;
    };
    // Off the navigation surface every speed counts as standing still.
    const Case cases[] = {{6, 0, 2}, {6, 3, 2}, {2, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        startLevel(1, 0, c.quest);
        frames(1, kFrame);
        GameObject* npc = at("/Zones/Zone0")->children().front();
        auto* controller = npc->GetComponent<NpcController>();
        controller->setAnimState(2);
        MissionKitHooks::npcSpeedChanged(*controller, c.speed);
        EXPECT_EQ(animState(npc), c.state) << "quest " << c.quest << " speed " << c.speed;
    }
}

TEST_F(KitHooksTest, InputStateCallBacksReachTheInLevelController) {
    startLevel(1, 0, 0);
    frames(2, kFrame);
    startPlay();
    auto* input = at("/Player/Rig")->GetComponent<InputState>();
    input->RequestSettings();
    input->RequestInfoPause();
    frames(1, kFrame);
    EXPECT_TRUE(active("/Popups/Settings"));
    EXPECT_TRUE(active("/Popups/QuestInfo"));
    EXPECT_EQ(textAt("/Popups/QuestInfo"), "Take the courier down.");
    EXPECT_EQ(rt->time().timeScale(), 1.0f);  // two requests, two toggles
}

}  // namespace
}  // namespace scope::test
