// The bot on the game's own level scene: missions lost on purpose end in the failure popup
// with the cause the bot names, a budget too short ends in a time-out, and a mission that
// does not exist is refused before anything is loaded. Also the shipped missions' design:
// the armoury promises what the level's rifles deliver, dearer rifles hit harder, every
// mission takes its own time, a careless player is hurt and targets get away, and the
// designers' table in docs/MISSIONS.md is what the bot met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "combat/BreakableCoin.h"
#include "combat/CharacterDamage.h"
#include "combat/PlayerActive.h"
#include "combat/SpottedWarning.h"
#include "frontend/WeaponManager.h"
#include "kit/NpcAttack.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"
#include "mission/LevelMission.h"
#include "mission/level_manager.h"
#include "platform/media/TimelinePlayer.h"
#include "support/FreshGame.h"
#include "world/EvadeAI.h"
#include "world/ShotAlarm.h"
#include "world/TargetMarker.h"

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
    // Mission 10: no special attack at the start, no gunman within earshot of the vantage and
    // no target that runs at a shot, so nothing but the ammunition can end it early.
    startMission(*b, MissionId::quest(9));
    WeaponController& w = *b->weapon();
    const int rounds = w.magazineAmmo + w.spareAmmo;
    ASSERT_GT(rounds, 0);
    const size_t targets = b->finder().liveTargets(*b->level(), b->mission(), w.aimOrigin()).size();
    ASSERT_GT(targets, 0u);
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
    // Nobody was shot (more targets may have walked in since).
    EXPECT_GE(b->finder().liveTargets(*b->level(), b->mission(), w.aimOrigin()).size(), targets);
}

TEST_F(LevelBot, StandingStillAfterWoundingAGangsterGetsThePlayerShotDead) {
    auto b = bot();
    // Three gangsters in the market street, seen from the street itself (the rooftop vantage
    // points of most missions are out of the NPCs' reach); no special attack in this mission,
    // so a body shot wounds instead of flying the bullet camera to a kill.
    startMission(*b, MissionId::quest(4));
    b->stepFrames(13 * 60);  // the third collector turns up 12 s in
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
    // The arrival's fly-in (3.5 s, the controls come after it) and the bullet camera take longer.
    limits.playGameSeconds = 4.0;
    auto b = bot(limits);
    MissionReport r = b->play(MissionId::quest(0));
    EXPECT_EQ(r.outcome, MissionReport::Outcome::TimedOut) << r.line();
    EXPECT_NE(r.detail.find("no outcome within 4.0 s of game time"), std::string::npos) << r.detail;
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

TEST_F(LevelBot, EveryMissionsGroupHoldsItsTargetsAndABystander) {
    // The level's zone groups as the game builds them (late arrivals and runaways included):
    // each holds the NPCs its objectives name, in the counts they ask for, each wired to its
    // own body parts, plus a bystander; patrols have their routes.
    auto b = bot();
    std::string error;
    ASSERT_TRUE(b->setUp(MissionId::quest(0), error)) << error;
    LevelManager* lm = b->level();
    ASSERT_NE(lm, nullptr);
    const LevelMission* catalogue = lm->GetComponent<LevelMission>();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_EQ(catalogue->levels.size(), 12u);
    ASSERT_EQ(lm->zoneEnemies.size(), 12u);
    for (size_t z = 0; z < 12; ++z) {
        SCOPED_TRACE("zone " + std::to_string(z));
        GameObject* group = lm->zoneEnemies[z].get();
        ASSERT_NE(group, nullptr);
        std::map<std::string, int> npcs;
        std::vector<NpcController*> found;
        group->GetComponentsInChildren(found, true);
        for (NpcController* ai : found) {
            GameObject* o = &ai->gameObject();
            ++npcs[o->name];
            auto* cd = o->GetComponent<CharacterDamage>();
            ASSERT_NE(cd, nullptr) << o->name;
            EXPECT_EQ(ai->characterDamage.get(), cd) << o->name;
            std::vector<LocationDamage*> parts;
            o->GetComponentsInChildren(parts, true);
            EXPECT_EQ(parts.size(), 4u) << o->name;
            for (auto* p : parts) {
                EXPECT_EQ(p->AIComponent.get(), ai) << o->name << "/" << p->gameObject().name;
                EXPECT_EQ(p->gameObject().tag, "Flesh");
            }
            for (auto& w : ai->waypoints) EXPECT_TRUE(w) << o->name << " has a route point that is not there";
        }
        for (const LevelMission::Objective& obj : catalogue->levels[z].objectives)
            EXPECT_GE(npcs[obj.target], obj.amount) << obj.target;
        EXPECT_GE(npcs["Civilian"], 1) << "a bystander";
    }
}

// ---- the shipped missions' design, played by the bot ------------------------------------------

// One line of the designers' table for the NPCs of a mission's zone: who can hurt the player,
// and which target can get away.
struct ZoneThreats {
    std::string threats, escape;
};

std::string secondsText(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", s);
    return b;
}

std::string metres(float m) { return std::to_string(static_cast<int>(std::lround(m))) + " m"; }

bool bindsTo(const std::vector<Binding>& calls, const std::string& text) {
    return std::any_of(calls.begin(), calls.end(), [&](const Binding& b) { return b.text == text; });
}

ZoneThreats threatsOf(const std::vector<CharacterDamage*>& npcs, const LevelManager& lm) {
    int onSight = 0, onAlarm = 0, whenHit = 0;
    std::vector<std::string> hunts;  // "Gangster 60 s after arriving"
    float reach = 0, quickestAim = 1e9f, slowestAim = 0;
    std::vector<std::string> escapes;
    for (CharacterDamage* cd : npcs) {
        GameObject& o = cd->gameObject();
        const auto* ai = o.GetComponent<NpcController>();
        const NpcAttack* gun = ai ? ai->attack.get() : nullptr;
        const auto* ears = o.GetComponent<ShotAlarm>();
        if (gun) {
            reach = std::max(reach, gun->range);
            slowestAim = std::max(slowestAim, gun->aimTime);
            quickestAim = std::min(quickestAim, gun->aimTime);
            if (ai->faction == NpcController::kHostileFaction) ++onSight;
            else if (ears && ears->huntOnAlarm) ++onAlarm;
            else ++whenHit;
            std::vector<TimelinePlayer*> clocks;
            o.GetComponents(clocks);
            for (const TimelinePlayer* c : clocks)
                if (bindsTo(c->onStopped, "NpcController.HuntPlayer")) {
                    const std::string h = o.name + " " + std::to_string(static_cast<int>(std::lround(c->duration))) + " s after arriving";
                    if (std::find(hunts.begin(), hunts.end(), h) == hunts.end()) hunts.push_back(h);
                }
        }
        if (!o.GetComponent<EvadeAI>() || !TargetFinder::objectiveOpen(lm, o.name)) continue;
        std::vector<std::string> when;
        if (ears && bindsTo(ears->onAlarmed, "EvadeAI.evade")) when.push_back("at a shot heard within " + metres(ears->hearingRange));
        std::vector<TimelinePlayer*> clocks;
        o.GetComponents(clocks);
        for (const TimelinePlayer* c : clocks)
            if (bindsTo(c->onStopped, "EvadeAI.evade"))
                when.push_back(std::to_string(static_cast<int>(std::lround(c->duration))) + " s after arriving");
        std::string line = o.name + " runs";
        for (size_t i = 0; i < when.size(); ++i) line += (i ? " or " : " ") + when[i];
        if (std::find(escapes.begin(), escapes.end(), line) == escapes.end()) escapes.push_back(line);
    }
    ZoneThreats t;
    auto add = [&](int n, const std::string& what) {
        if (n) t.threats += (t.threats.empty() ? "" : "; ") + std::to_string(n) + " " + what;
    };
    add(onSight, "fire on sight");
    add(onAlarm, "hunt the shooter when alarmed");
    add(whenHit, "fire back when hit");
    if (reach > 0) t.threats += ", reach " + metres(reach);
    if (slowestAim > 0) {
        t.threats += ", aim " + secondsText(quickestAim);
        if (slowestAim > quickestAim) t.threats += "-" + secondsText(slowestAim);
    }
    for (const std::string& h : hunts) t.threats += "; " + h + " comes hunting";
    if (t.threats.empty()) t.threats = "none";
    for (const std::string& e : escapes) t.escape += (t.escape.empty() ? "" : "; ") + e;
    if (t.escape.empty()) t.escape = "none";
    return t;
}


TEST_F(LevelBot, EveryMissionIsWonAtItsOwnPaceAndTheDesignersTableIsCurrent) {
    auto b = bot();
    std::string table =
        "# Missions\n\n"
        "Generated by the autoplay test (`test_autoplay`, "
        "LevelBot.EveryMissionIsWonAtItsOwnPaceAndTheDesignersTableIsCurrent) from the shipped level data\n"
        "and the bot's own runs; the test fails when this file is stale. Refresh it by copying\n"
        "`build/MISSIONS.md` here after a run.\n\n"
        "| # | Idea | Area | Targets | Threats | Escape | Time limit | Bot time | Bot shots (hits, heads) | HP lost |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n";
    std::vector<std::pair<double, int>> times;
    for (int q = 0; q < 12; ++q) {
        SCOPED_TRACE("quest " + std::to_string(q));
        const MissionReport r = b->play(MissionId::quest(q));
        EXPECT_TRUE(r.won()) << r.line();
        // The zone's NPCs as the level builds them: the kills turned some into corpses, so the
        // mission is set up once more to read them.
        std::string error;
        ASSERT_TRUE(b->setUp(MissionId::quest(q), error)) << error;
        LevelManager* lm = LevelManager::inst.get();
        ASSERT_NE(lm, nullptr);
        const LevelMission* catalogue = lm->GetComponent<LevelMission>();
        ASSERT_NE(catalogue, nullptr);
        const LevelMission::Levels& level = catalogue->levels.at(static_cast<size_t>(q));
        std::string targets;
        for (const LevelMission::Objective& o : level.objectives)
            targets += (targets.empty() ? "" : ", ") + o.target + " x" + std::to_string(o.amount);
        std::vector<CharacterDamage*> npcs;
        if (GameObject* zone = lm->zoneEnemies.at(static_cast<size_t>(q)).get()) zone->GetComponentsInChildren(npcs, true);
        const ZoneThreats t = threatsOf(npcs, *lm);
        table += "| " + std::to_string(q + 1) + " | " + level.idea + " | " + level.area + " | " + targets + " | " +
                 t.threats + " | " + t.escape + " | " + std::to_string(static_cast<int>(level.timeLimit)) + " s | " +
                 secondsText(r.gameSeconds) + " | " + std::to_string(r.shots) + " (" + std::to_string(r.hits) + ", " +
                 std::to_string(r.headShots) + ") | " + std::to_string(r.damageTaken) + " |\n";
        times.emplace_back(r.gameSeconds, q);
    }
    // No two missions last the same: each takes at least 10 % longer than the next shorter one.
    std::sort(times.begin(), times.end());
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i].first, times[i - 1].first * 1.1)
            << "quest " << times[i].second << " (" << times[i].first << " s) against quest " << times[i - 1].second
            << " (" << times[i - 1].first << " s)";

    const std::filesystem::path fresh = std::filesystem::path(SCOPELINE_BINARY_DIR) / "MISSIONS.md";
    std::ofstream(fresh) << table;
    std::ifstream shipped(std::filesystem::path(SCOPELINE_SOURCE_DIR) / "docs" / "MISSIONS.md");
    const std::string current((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    EXPECT_EQ(current, table) << "docs/MISSIONS.md is stale: copy " << fresh << " over it";
}

TEST_F(LevelBot, ACarelessPlayerIsHurtInSixMissionsAndATargetGetsAwayInFour) {
    std::vector<int> hurt, escaped;
    for (int q = 0; q < 12; ++q) {
        auto b = bot();
        startMission(*b, MissionId::quest(q));
        const float limit = b->level()->timeLeft;
        b->waitForOutcome(limit + 2);  // standing idle through the clock, or until the mission ends
        if (b->damageTaken() > 0) hurt.push_back(q);
        // No shot fired: a failed level with the clock and the player still going is an escape.
        LevelManager* lm = b->level();
        ASSERT_NE(lm, nullptr);
        if (lm->failed()) escaped.push_back(q);
        EXPECT_EQ(b->shotsFired(), 0);
    }
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int q : v) s += " " + std::to_string(q);
        return s;
    };
    EXPECT_GE(hurt.size(), 6u) << "hurt in quests" << list(hurt);
    EXPECT_GE(escaped.size(), 4u) << "a target escaped in quests" << list(escaped);
}

TEST_F(LevelBot, ARunawayStartledByTheFirstShotStaysInSightLongEnoughToBeFollowed) {
    // The first shot is heard by everyone near its line: from then on a person with a mouse
    // needs several seconds to find a runner in the scope again, so no runaway may reach his
    // way out sooner than 8 s of game time after it. The player cannot be shot dead here, so
    // a failure is the escape.
    constexpr double kShortest = 8, kLongest = 20;
    std::vector<int> escaped;
    std::string windows;
    for (int q = 0; q < 12; ++q) {
        SCOPED_TRACE("quest " + std::to_string(q));
        auto b = bot();
        startMission(*b, MissionId::quest(q));
        // The fly-in over and the mission's runners on the scene (some arrive late; a namesake
        // from another mission never does, so at most 40 s are waited).
        Runtime& rt = host->runtime();
        std::vector<EvadeAI*> runners = rt.FindObjectsOfType<EvadeAI>(true);
        std::erase_if(runners, [&](EvadeAI* e) { return !TargetFinder::objectiveOpen(*b->level(), e->gameObject().name); });
        b->stepFrames(4 * 60);
        for (int s = 0; s < 40 && !std::all_of(runners.begin(), runners.end(), [](EvadeAI* e) {
                            return e->gameObject().activeInHierarchy();
                        }); ++s)
            b->stepFrames(60);
        ASSERT_NE(b->player(), nullptr);
        b->player()->hitPoints = 1e9f;
        for (ShotAlarm* ears : rt.FindObjectsOfType<ShotAlarm>())
            if (!ears->huntOnAlarm) ears->alarm();
        const double heard = rt.time().time;
        b->waitForOutcome(kLongest + 5);
        LevelManager* lm = b->level();
        ASSERT_NE(lm, nullptr);
        if (!lm->failed()) continue;
        const double window = rt.time().time - heard - 1;  // the failure popup opens 1 s after the escape
        escaped.push_back(q);
        windows += " " + std::to_string(q) + ":" + secondsText(window);
        EXPECT_GE(window, kShortest) << "quest " << q << ": " << b->failureCause();
        EXPECT_LE(window, kLongest) << "quest " << q << ": " << b->failureCause();
    }
    EXPECT_GE(escaped.size(), 4u) << "runaways after the first shot:" << windows;
    std::printf("flight windows after the first shot:%s\n", windows.c_str());
}

TEST_F(LevelBot, NoGunmanHitsAnIdlePlayerBeforeTheHudHasWarnedHimForTwoSeconds) {
    // Standing idle through each mission: whoever comes to shoot the player takes aim first,
    // and the HUD says so long enough for a person to duck or shoot back.
    constexpr double kWarning = 2.0;
    int hurt = 0;
    for (int q = 0; q < 12; ++q) {
        SCOPED_TRACE("quest " + std::to_string(q));
        auto b = bot();
        startMission(*b, MissionId::quest(q));
        Runtime& rt = host->runtime();
        SpottedWarning* hud = rt.FindObjectOfType<SpottedWarning>();
        ASSERT_NE(hud, nullptr);
        const float limit = b->level()->timeLeft;
        double warnedSince = -1;
        while (rt.time().time - b->playStartTime() < limit && !b->outcome()) {
            b->stepFrames(1);
            if (!hud->showing()) warnedSince = -1;
            else if (warnedSince < 0) warnedSince = rt.time().time;
            if (b->damageTaken() == 0) continue;
            ++hurt;
            ASSERT_GE(warnedSince, 0) << "hit without a warning on the HUD, "
                                      << rt.time().time - b->playStartTime() << " s into play";
            EXPECT_GE(rt.time().time - warnedSince, kWarning - 1e-3);
            break;
        }
    }
    EXPECT_GE(hurt, 6) << "gunmen reach an idle player in at least six missions";
}

TEST_F(LevelBot, TheSpottedWarningIsAlwaysFollowedByShotsAtThePlayer) {
    // "You are spotted" means danger: whoever raises it fires once his aim is taken, and keeps
    // firing while it stays up. Idle through each mission, and again with every NPC that hears
    // shots alarmed at once (the player's first shot), the warning never stays up longer than
    // the longest aim (or fire interval) and the HUD's hold without a shot at the player.
    for (int q = 0; q < 12; ++q) {
        for (bool alarmed : {false, true}) {
            SCOPED_TRACE("quest " + std::to_string(q) + (alarmed ? ", after a shot" : ", idle"));
            auto b = bot();
            startMission(*b, MissionId::quest(q));
            Runtime& rt = host->runtime();
            SpottedWarning* hud = rt.FindObjectOfType<SpottedWarning>();
            ASSERT_NE(hud, nullptr);
            ASSERT_NE(b->player(), nullptr);
            b->player()->hitPoints = 1e9f;  // he lives to the end of the clock
            if (alarmed)
                for (ShotAlarm* ears : rt.FindObjectsOfType<ShotAlarm>()) ears->alarm();
            std::map<NpcAttack*, int> fired;
            float longestWait = 0;  // an aim, or the time between two shots
            for (NpcAttack* a : rt.FindObjectsOfType<NpcAttack>(true))
                longestWait = std::max({longestWait, a->aimTime, a->fireInterval});
            const double allowed = longestWait + hud->holdSeconds + 2 * kFrame;
            const float limit = b->level()->timeLeft;
            double quietSince = -1;  // warning up and no shot at the player since
            double longestQuiet = 0, quietAt = 0;
            while (rt.time().time - b->playStartTime() < limit && !b->outcome()) {
                b->stepFrames(1);
                const double now = rt.time().time;
                bool shotAtPlayer = false;
                for (NpcAttack* a : rt.FindObjectsOfType<NpcAttack>()) {
                    int& before = fired[a];
                    NpcController* c = a->gameObject().GetComponentInParent<NpcController>();
                    if (a->shotsFired() > before && c && c->target && !c->targetController) shotAtPlayer = true;
                    before = a->shotsFired();
                }
                if (!hud->showing() || shotAtPlayer) {
                    quietSince = hud->showing() ? now : -1;
                    continue;
                }
                if (quietSince < 0) quietSince = now;
                if (now - quietSince > longestQuiet) {
                    longestQuiet = now - quietSince;
                    quietAt = quietSince - b->playStartTime();
                }
            }
            EXPECT_LE(longestQuiet, allowed) << "the warning stayed up " << longestQuiet << " s without a shot, from "
                                             << quietAt << " s into play";
        }
    }
}

TEST_F(LevelBot, EveryMissionsMarkerStandsOverItsTargetWhereverHeWalks) {
    // The marker that shows the player where to look rides over a target of the mission, frame
    // by frame for the first minute, however far he walks; with him dead it moves on to the next
    // (mission 2's second guard).
    int walked = 0;
    for (int q = 0; q < 12; ++q) {
        SCOPED_TRACE("quest " + std::to_string(q));
        auto b = bot();
        startMission(*b, MissionId::quest(q));
        Runtime& rt = host->runtime();
        b->player()->hitPoints = 1e9f;  // the snipers' missions run the minute too
        std::vector<TargetMarker*> shown = rt.FindObjectsOfType<TargetMarker>();
        ASSERT_EQ(shown.size(), 1u) << "one marker stands over the city";
        TargetMarker& marker = *shown.front();
        // Seen from the rooftop, a tip set higher than just over his head points past him.
        EXPECT_LE(marker.height, 2.5f);
        Ref<CharacterDamage> first;
        Vec3 start;
        float offCentre = 0, offHeight = 0, farthest = 0;
        for (int f = 0; f < 60 * 60 && !b->outcome(); ++f) {
            b->stepFrames(1);
            CharacterDamage* target = marker.marked();
            if (!target) continue;
            EXPECT_TRUE(TargetFinder::objectiveOpen(*b->level(), target->gameObject().name)) << target->gameObject().name;
            if (!first) {
                first = target;
                start = target->transform().position();
            }
            const Vec3 feet = target->transform().position();
            Vec3 over = marker.transform().position() - feet;
            offHeight = std::max(offHeight, std::fabs(over.y - marker.height));
            over.y = 0;
            offCentre = std::max(offCentre, over.length());
            if (first.get() == target) farthest = std::max(farthest, distance(feet, start));
        }
        ASSERT_TRUE(first) << "a target came into the scene";
        // Within a frame's movement (a car's 15 m/s): the marker may have been placed before he moved.
        EXPECT_LT(offCentre, 0.25f);
        EXPECT_LT(offHeight, 0.25f) << "over his head";
        if (farthest > 3) ++walked;
        if (q != 1) continue;
        CharacterDamage& guard = *marker.marked();
        std::string error;
        ASSERT_TRUE(b->shootAt(guard, LocationDamage::BodyPart::Head, error)) << error;
        for (int f = 0; f < 15 * 60 && marker.marked() == &guard; ++f) b->stepFrames(1);
        ASSERT_NE(marker.marked(), nullptr) << "the second guard is marked";
        EXPECT_NE(marker.marked(), &guard);
        EXPECT_NEAR(distance(marker.transform().position(), marker.marked()->transform().position()), marker.height, 0.1f);
    }
    EXPECT_GE(walked, 4) << "marked targets walked more than 3 m in four missions at least";
}

TEST_F(LevelBot, TwoRifleShotsBreakAWoodenCrate) {
    // A wooden crate by the harbour market's supply crate, seen from mission 1's vantage point:
    // its breakable takes the rifle's damage through the scene's binding.
    auto b = bot();
    startMission(*b, MissionId::quest(0));
    GameObject* crate = host->runtime().FindPath("/WorldProps/WoodCrate0");
    ASSERT_NE(crate, nullptr);
    // Held weakly: a broken crate takes itself out of the scene a little later.
    Ref<BreakableCoin> coin(crate->GetComponent<BreakableCoin>());
    ASSERT_TRUE(coin);
    const Vec3 p = crate->transform().position();
    std::string error;
    ASSERT_TRUE(b->commands().run({"zoom", "in"}, &error)) << error;
    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot + 1));
        ASSERT_TRUE(coin) << "the crate went before the second shot";
        EXPECT_FALSE(coin->isBroken());
        // Held on the crate until the rifle has settled from the last shot's kick.
        for (int f = 0; f < 3 * 60 && TargetFinder::wouldStrike(*b->weapon()) != crate; ++f) {
            ASSERT_TRUE(b->commands().run({"aim-at", std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)}, &error))
                << error;
            b->stepFrames(1);
        }
        ASSERT_EQ(TargetFinder::wouldStrike(*b->weapon()), crate);
        ASSERT_TRUE(b->commands().run({"fire"}, &error)) << error;
        b->stepFrames(2 * 60);  // past the rifle's fire interval and the bolt
    }
    EXPECT_TRUE(!coin || coin->isBroken()) << coin->hitPoints << " hit points left";
}

class ShippedArmoury : public FreshGame {};

TEST_F(ShippedArmoury, ASidewaysDragSpinsTheRifleOnTheRackAndItComesToRest) {
    Runtime& rt = host->runtime();
    BotCommands cmd(rt, kFrame, [this] { host->frame(kFrame); });
    std::string error;
    ASSERT_TRUE(cmd.run({"set-key", "PrivacyPolicy", "int", "1"}, &error)) << error;
    ASSERT_TRUE(cmd.run({"load", "InAppPurchase"}, &error)) << error;
    ASSERT_TRUE(cmd.run({"until-scene", "InAppPurchase", "10"}, &error)) << error;
    ASSERT_TRUE(cmd.run({"frames", "10"}, &error)) << error;
    GameObject* rifle = rt.FindPath("/Rack/Rifle0/Pose/UndoZ");
    ASSERT_NE(rifle, nullptr);
    auto heading = [&] {
        const Vec3 f = rifle->transform().right();
        return std::atan2(f.x, f.z) * 57.29578f;
    };
    const float before = heading();
    const Vec3 start = rifle->transform().position();
    const float rightRise = rifle->transform().right().y, forwardRise = rifle->transform().forward().y;
    ASSERT_TRUE(cmd.run({"drag", "240", "0"}, &error)) << error;
    ASSERT_TRUE(cmd.run({"frames", "20"}, &error)) << error;
    const float spun = heading();
    EXPECT_GT(std::fabs(std::remainder(spun - before, 360.0f)), 5.0f) << "the drag turned it";
    ASSERT_TRUE(cmd.run({"wait", "4"}, &error)) << error;
    const float rest = heading();
    ASSERT_TRUE(cmd.run({"frames", "30"}, &error)) << error;
    EXPECT_NEAR(std::remainder(heading() - rest, 360.0f), 0.0f, 0.2f) << "it has come to rest";
    // Turned about the vertical only, where it hangs.
    EXPECT_NEAR(rifle->transform().right().y, rightRise, 1e-3f);
    EXPECT_NEAR(rifle->transform().forward().y, forwardRise, 1e-3f);
    EXPECT_LT(distance(rifle->transform().position(), start), 1e-3f);
}

}  // namespace
}  // namespace scope::test
