// The bot on the game's own level scene: missions lost on purpose end in the failure popup
// with the cause the bot names, a budget too short ends in a time-out, and a mission that
// does not exist is refused before anything is loaded. Also the shipped missions' design:
// the armoury promises what the level's rifles deliver, and dearer rifles hit harder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "combat/CharacterDamage.h"
#include "combat/PlayerActive.h"
#include "frontend/WeaponManager.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"
#include "mission/level_manager.h"
#include "support/FreshGame.h"

namespace scope::test {
namespace {

constexpr float kFrame = 1.0f / 60;

class LevelBot : public FreshGame {
protected:
    std::unique_ptr<AutoplayBot> bot(BotLimits limits = {}) {
        return std::make_unique<AutoplayBot>(host->runtime(), kFrame, [this] { host->frame(kFrame); }, limits);
    }
    // Set up and past the popups, as the bot plays every mission.
    void startMission(AutoplayBot& b, MissionId m) {
        std::string error;
        ASSERT_TRUE(b.setUp(m, error)) << error;
        ASSERT_TRUE(b.startPlay(error)) << error;
        ASSERT_NE(b.level(), nullptr);
        ASSERT_NE(b.weapon(), nullptr);
    }
};

TEST_F(LevelBot, HoldingFireIntoTheSkyUntilTheRifleIsEmptyFailsForWantOfAmmunition) {
    auto b = bot();
    // Three gangsters: no special attack at the start, and nobody is hurt by shots at the sky.
    startMission(*b, MissionId::quest(4));
    WeaponController& w = *b->weapon();
    const int rounds = w.magazineAmmo + w.spareAmmo;
    ASSERT_GT(rounds, 0);
    std::string error;
    ASSERT_TRUE(b->fireAtNothing(error)) << error;
    EXPECT_FALSE(w.lastHit().has_value()) << "the first shot went into the sky";
    ASSERT_TRUE(b->commands().run({"hold-fire", "on"}, &error)) << error;

    EXPECT_EQ(b->waitForOutcome(140), MissionReport::Outcome::Failed) << b->blocker();
    EXPECT_EQ(w.shotsFired(), rounds) << "every round was fired before the mission failed";
    EXPECT_EQ(w.magazineAmmo + w.spareAmmo, 0);
    EXPECT_TRUE(b->level()->failed()) << "the level counted the empty rifle";
    EXPECT_GT(b->level()->timeLeft, 0) << "it failed for the ammunition, not the clock";
    EXPECT_EQ(b->failureCause(), "the rifle ran out of ammunition");
    EXPECT_EQ(b->finder().liveTargets(*b->level(), b->mission(), w.aimOrigin()).size(), 3u);
}

TEST_F(LevelBot, StandingStillAfterWoundingAGangsterGetsThePlayerShotDead) {
    auto b = bot();
    // Three gangsters in the market street, seen from the street itself (the rooftop vantage
    // points of most missions are out of the NPCs' reach); no special attack in this mission,
    // so a body shot wounds instead of flying the bullet camera to a kill.
    startMission(*b, MissionId::quest(4));
    auto gangsters = b->finder().liveTargets(*b->level(), b->mission(), b->weapon()->aimOrigin());
    ASSERT_EQ(gangsters.size(), 3u);
    CharacterDamage& gangster = *gangsters.front();
    std::string error;
    ASSERT_TRUE(b->shootAt(gangster, LocationDamage::BodyPart::Body, error)) << error;
    EXPECT_GT(gangster.hitPoints, 0) << "wounded, not killed";
    EXPECT_LT(gangster.hitPoints, gangster.startingHitPoints() * CharacterDamage::kTurnOnAttackerShare);
    // Whether a hit turns an NPC on the player is judged on the hit points before it, so the
    // first hit from full health never does, and with every rifle of the game a second hit
    // kills an NPC of 100 hit points. The wounded gangster is set on the player here the way
    // the kit's HuntPlayer does it.
    NpcController* ai = gangster.controller();
    ASSERT_NE(ai, nullptr);
    EXPECT_FALSE(ai->damaged) << "the game's own rule, as above";
    ai->HuntPlayer();

    EXPECT_EQ(b->waitForOutcome(145), MissionReport::Outcome::Failed) << b->blocker();
    ASSERT_NE(b->player(), nullptr);
    EXPECT_TRUE(b->player()->dead());
    EXPECT_GT(b->level()->timeLeft, 0);
    EXPECT_EQ(b->failureCause(), "the player was shot dead");
    EXPECT_EQ(b->shotsFired(), 1);
}

TEST_F(LevelBot, ARestrictedMissionCountsOnlyItsTargetsAndTheBotLeavesTheCivilianAlone) {
    auto b = bot();
    // The plaza sniper team: spotter and shooter, civilians must not be harmed.
    startMission(*b, MissionId::quest(3));
    LevelManager& lm = *b->level();
    ASSERT_TRUE(lm.restricted());
    EXPECT_TRUE(TargetFinder::objectiveOpen(lm, "Spotter"));
    EXPECT_TRUE(TargetFinder::objectiveOpen(lm, " Spot ter\t")) << "white space is ignored, as in the kill report";
    EXPECT_FALSE(TargetFinder::objectiveOpen(lm, "Civilian"));
    EXPECT_FALSE(TargetFinder::objectiveOpen(lm, "spotter")) << "names are compared case and all";

    // Played from the start again, to the end.
    MissionReport r = b->play(MissionId::quest(3));
    EXPECT_EQ(r.outcome, MissionReport::Outcome::Success) << r.line();
    EXPECT_EQ(r.shots, 2) << "one shot per target";
    EXPECT_FALSE(TargetFinder::objectiveOpen(*b->level(), "Spotter")) << "its count is used up";
    int civilians = 0;
    for (CharacterDamage* c : host->runtime().FindObjectsOfType<CharacterDamage>()) {
        if (c->gameObject().name != "Civilian") continue;
        ++civilians;
        EXPECT_TRUE(TargetFinder::alive(*c));
        EXPECT_EQ(c->hitPoints, c->startingHitPoints()) << "not even grazed";
    }
    EXPECT_GE(civilians, 1) << "the plaza civilian is in the scene";
}

TEST_F(LevelBot, ABudgetTooShortEndsInATimeOutThatSaysSo) {
    BotLimits limits;
    limits.playGameSeconds = 2.0;  // the fade (1.7 s) and the bullet camera take longer
    auto b = bot(limits);
    MissionReport r = b->play(MissionId::quest(0));
    EXPECT_EQ(r.outcome, MissionReport::Outcome::TimedOut) << r.line();
    EXPECT_NE(r.detail.find("no outcome within 2.0 s of game time"), std::string::npos) << r.detail;
    EXPECT_EQ(r.shots, 1);
}

TEST_F(LevelBot, AMissionThatDoesNotExistIsRefusedBeforeAnythingLoads) {
    auto b = bot();
    const std::string scene = host->runtime().activeScene();
    const uint64_t loads = host->runtime().sceneLoads();
    for (MissionId m : {MissionId::quest(12), MissionId::quest(-1), MissionId::story(5)}) {
        MissionReport r = b->play(m);
        EXPECT_EQ(r.outcome, MissionReport::Outcome::Error);
        EXPECT_NE(r.detail.find("there is no " + m.label()), std::string::npos) << r.detail;
        EXPECT_EQ(r.coins, 0);
    }
    EXPECT_EQ(host->runtime().activeScene(), scene);
    EXPECT_EQ(host->runtime().sceneLoads(), loads);
    EXPECT_FALSE(host->runtime().settings().HasKey("LevelMode")) << "no mission keys stored";
}

TEST_F(LevelBot, ArmouryCardsShowTheStatsOfTheRiflesTheLevelHandsOut) {
    Runtime& rt = host->runtime();
    rt.loadSceneNow("InAppPurchase");
    for (int i = 0; i < 3; ++i) host->frame(kFrame);
    auto* armoury = rt.FindObjectOfType<WeaponManager>(true);
    ASSERT_NE(armoury, nullptr);
    const std::vector<WeaponManager::Weapon> cards = armoury->weapons;
    ASSERT_EQ(cards.size(), WeaponManager::WeaponKeys.size());

    // The level's rifles, one per armoury position, as the player's rig holds them.
    auto b = bot();
    std::string error;
    ASSERT_TRUE(b->setUp(MissionId::quest(0), error)) << error;
    auto* rack = rt.FindObjectOfType<PlayerActive>(true);
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->players.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cards[i].name);
        GameObject* rifle = rack->players[i].get();
        ASSERT_NE(rifle, nullptr);
        const auto* level = rifle->GetComponent<WeaponController>();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(cards[i].MagazineSize, level->magazineSize);
        EXPECT_EQ(cards[i].range, std::lround(level->range));
        EXPECT_EQ(cards[i].damage, std::lround(level->damage));
        EXPECT_EQ(cards[i].firerate, std::lround(60 / level->fireInterval)) << "rounds per minute";
    }

    // Price order is power order: a dearer rifle deals more damage per shot.
    std::vector<WeaponManager::Weapon> byPrice = cards;
    std::stable_sort(byPrice.begin(), byPrice.end(), [](const auto& a, const auto& c) { return a.price < c.price; });
    for (size_t i = 1; i < byPrice.size(); ++i)
        EXPECT_GT(byPrice[i].damage, byPrice[i - 1].damage)
            << byPrice[i].name << " (" << byPrice[i].price << " coins) against " << byPrice[i - 1].name;
}

}  // namespace
}  // namespace scope::test
