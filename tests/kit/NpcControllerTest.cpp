// NPC controllers: an attacked NPC hunts the player and shoots him until he dies; a gunman
// takes aim, glinting, before his first shot; a stopped NPC stays put; the speed hook and the
// registry.
#include "KitFixture.h"
#include "kit/NpcAttack.h"
#include "kit/NpcRegistry.h"
#include "platform/media/Animator.h"
#include "platform/media/MeshRenderer.h"

namespace scope::test {
namespace {

class NpcControllerTest : public KitFixture {};

TEST_F(NpcControllerTest, AnAttackedNpcHuntsAndHitsThePlayerUntilHeDiesOnce) {
    boot(rangeObjects());
    int died = 0, shotsOnPlayer = 0;
    KitHooks::playerDied.connect([&](PlayerController&) { ++died; });
    // The fixture gives the NPC a hit chance of 1 and a range of 60 m, so at 30 m the number of
    // hits does not depend on luck.
    KitHooks::npcShotPlayer.connect([&](NpcController& n, PlayerController& p, float dmg) {
        ++shotsOnPlayer;
        EXPECT_EQ(&n, npc());
        EXPECT_EQ(&p, player());
        EXPECT_FLOAT_EQ(dmg, 30);
    });
    seconds(2);
    EXPECT_EQ(player()->hitPoints, 100) << "a calm NPC of the default faction leaves the player alone";
    EXPECT_FALSE(npc()->huntPlayer);

    npc()->playerAttacked = true;  // what the game's damage behaviour sets on a player hit
    // Four shots at 0.5 s intervals take 1.5 s from first to last, which leaves the rest of the 4
    // s for turning to the hunt. Any shot after the death would raise the count above 4.
    seconds(4);
    EXPECT_TRUE(npc()->huntPlayer);
    EXPECT_EQ(npc()->target.get(), at("/Player"));
    EXPECT_EQ(died, 1);
    EXPECT_EQ(shotsOnPlayer, 4) << "30 damage a hit: 100, 70, 40, 10, dead";
    EXPECT_TRUE(player()->dead());

    NpcAttack* gun = comp<NpcAttack>("/NPC");
    const int shots = gun->shotsFired();
    seconds(2);
    EXPECT_EQ(gun->shotsFired(), shots) << "it stops shooting at a dead player";
    EXPECT_EQ(died, 1);
}

TEST_F(NpcControllerTest, TheHostileFactionHuntsOnSightButNotThroughAWall) {
    // The wall stands halfway between the two and covers x -3 to 3 and y 0 to 3. Every straight
    // line from the NPC's body parts to the player, both under 2 m tall, runs into it.
    const std::string wall = R"({"name": "Wall", "position": [0, 1.5, 15],
                                "components": [{"type": "BoxCollider", "fields": {"size": [6, 3, 0.5]}}]})";
    for (bool walled : {true, false}) {
        SCOPED_TRACE(walled ? "behind a wall" : "in the open");
        // The field text is spliced into the NpcController's JSON, and the reboot gives each case
        // an unhurt player and an NPC that is not yet hunting.
        boot(rangeObjects("\"faction\": 1", walled ? wall : ""));
        seconds(1.5);
        EXPECT_EQ(npc()->huntPlayer, !walled);
        EXPECT_EQ(player()->hitPoints < 100, !walled);
    }
}

TEST_F(NpcControllerTest, AGunmanTakesAimWithAGlintBeforeHisFirstShotAndAimsAfreshAfterLosingSight) {
    const std::string extras = R"({"name": "Wall", "active": false, "position": [0, 1.5, 15],
                                   "components": [{"type": "BoxCollider", "fields": {"size": [6, 3, 0.5]}}]},
                                  {"name": "Glint", "components": [{"type": "MeshRenderer", "enabled": false}]})";
    boot(rangeObjects("", extras));
    NpcAttack* gun = comp<NpcAttack>("/NPC");
    MeshRenderer* glint = comp<MeshRenderer>("/Glint");
    gun->aimTime = 2;
    gun->glint = glint;
    int warnings = 0;
    KitHooks::npcAimingAtPlayer.connect([&](NpcController& n) {
        EXPECT_EQ(&n, npc());
        ++warnings;
    });
    // Frame by frame: the glint blinks (lit and dark by turns) and no shot comes for 2 s.
    auto watch = [&](double s, int& lit, int& dark) {
        for (int f = 0; f < static_cast<int>(s * 60 + 0.5); ++f) {
            frames(1);
            ++(glint->enabled() ? lit : dark);
        }
    };
    npc()->faction = NpcController::kHostileFaction;
    int lit = 0, dark = 0;
    watch(1.9, lit, dark);
    EXPECT_EQ(gun->shotsFired(), 0) << "still taking aim";
    EXPECT_EQ(player()->hitPoints, 100);
    EXPECT_GT(lit, 10);
    EXPECT_GT(dark, 10) << "the glint blinks while he takes aim";
    EXPECT_GT(warnings, 100) << "the warning is given every frame he holds the player in his sights";
    seconds(0.3);
    EXPECT_EQ(gun->shotsFired(), 1) << "aimed: the first shot";
    EXPECT_LT(player()->hitPoints, 100);

    // Out of sight behind a wall: the aim is lost and the glint goes dark.
    at("/Wall")->SetActive(true);
    frames(3);
    EXPECT_FALSE(gun->aiming());
    EXPECT_FALSE(glint->enabled());
    const int shots = gun->shotsFired();
    warnings = 0;
    seconds(0.5);
    EXPECT_EQ(warnings, 0);
    // In sight again: another 2 s of aim before the next shot, fire interval long over.
    at("/Wall")->SetActive(false);
    seconds(1.8);
    EXPECT_EQ(gun->shotsFired(), shots);
    EXPECT_TRUE(gun->aiming());
    seconds(0.4);
    EXPECT_EQ(gun->shotsFired(), shots + 1);
}

TEST_F(NpcControllerTest, AGlimpseLostForLessThanTheSightMemoryKeepsTheAimAndOnlyAHarmfulGunWarns) {
    // A car crossing the line for a moment must not restart the aim (the warning would stay up
    // with no shot ever coming); the player in cover for longer than the memory is safe again.
    struct Case {
        const char* name;
        double blocked;     // seconds the wall stands in the line after his first shot (interval 0.5 s)
        float hitChance;
        bool shotAtOnce;    // fires within a few frames of the wall going
        bool warned;
    };
    const Case cases[] = {
        {"a passing car", 0.7, 1, true, true},
        {"a long stay in cover", 1.5, 1, false, true},
        {"a gun that cannot hit", 0.7, 0, true, false},
    };
    const std::string wall = R"({"name": "Wall", "active": false, "position": [0, 1.5, 15],
                                 "components": [{"type": "BoxCollider", "fields": {"size": [6, 3, 0.5]}}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(rangeObjects("", wall));
        NpcAttack* gun = comp<NpcAttack>("/NPC");
        gun->aimTime = 2;
        gun->fireInterval = 0.5;
        gun->sightMemory = 1;
        gun->hitChance = c.hitChance;
        int warnings = 0;
        KitHooks::npcAimingAtPlayer.connect([&](NpcController&) { ++warnings; });
        npc()->faction = NpcController::kHostileFaction;
        for (int f = 0; f < 3 * 60 && gun->shotsFired() == 0; ++f) frames(1);
        ASSERT_EQ(gun->shotsFired(), 1) << "aimed and fired";
        at("/Wall")->SetActive(true);
        seconds(c.blocked);
        const int shots = gun->shotsFired();
        EXPECT_EQ(shots, 1) << "no shot through the wall";
        at("/Wall")->SetActive(false);
        frames(3);
        EXPECT_EQ(gun->shotsFired() > shots, c.shotAtOnce);
        seconds(2.1);
        EXPECT_GT(gun->shotsFired(), shots) << "in sight long enough, he fires again";
        EXPECT_EQ(warnings > 0, c.warned);
        KitHooks::npcAimingAtPlayer.clear();
    }
}

TEST_F(NpcControllerTest, AnAimIsHeldWhileThePlayerHasNoControlsAndGoesOnWhenHeIsBack) {
    // The pause menu, a cutscene or the bullet camera take the player's controls: the gunman's
    // aim does not ripen meanwhile, nor does it start over (pausing must not save him).
    struct Case {
        const char* name;
        double offAt, offFor;  // seconds of game time into the aim, and how long
        double firstShot;      // seconds of game time from the sight to the first shot
    };
    const Case cases[] = {
        {"controls all along", 0, 0, 2.0},
        {"controls away 1 s in, for 1.5 s", 1.0, 1.5, 3.5},
        {"no controls until 1 s after the sight (an arrival fly-in)", 0, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(rangeObjects());
        NpcAttack* gun = comp<NpcAttack>("/NPC");
        gun->aimTime = 2;
        npc()->faction = NpcController::kHostileFaction;
        const double t0 = now();
        double shotAt = -1;
        for (int f = 0; f < 6 * 60 && shotAt < 0; ++f) {
            const double into = now() - t0;
            input()->playControls = !(into >= c.offAt - 1e-6 && into < c.offAt + c.offFor - 1e-6);
            frames(1);
            if (gun->shotsFired() > 0) shotAt = now() - t0;
        }
        EXPECT_NEAR(shotAt, c.firstShot, 0.1);
    }
}

struct StopCase {
    bool stopped;
};

TEST_F(NpcControllerTest, AStoppedNpcDoesNotMove) {
    // The waypoints lie 8 m to either side of the NPC. At 2 m/s it covers at most about 4 m in the
    // 2 s measured, so it cannot turn back and shorten the distance; the bound of 1.5 leaves room
    // for a slow start.
    const std::string waypoints = R"({"name": "WP1", "position": [8, 0, 30]}, {"name": "WP2", "position": [-8, 0, 30]})";
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "patrolling");
        boot(rangeObjects(R"("waypoints": ["/WP1", "/WP2"], "walkSpeed": 2, "waypointPause": 0)", waypoints));
        NpcController* n = npc();
        // Stopped before the start position is taken, so any movement in the warm-up frames does
        // not count.
        if (stopped) n->StopNavigation();
        Vec3 from = n->transform().position();
        seconds(2);
        float moved = distance(n->transform().position(), from);
        if (stopped) {
            EXPECT_LT(moved, 1e-3f);
            EXPECT_EQ(n->speed(), 0.0f);
        } else {
            EXPECT_GT(moved, 1.5f) << "walks its route at 2 m/s";
        }
        // Even turned on, a stopped NPC neither moves nor shoots.
        n->playerAttacked = true;
        seconds(1);
        if (stopped) {
            EXPECT_LT(distance(n->transform().position(), from), 1e-3f);
            EXPECT_EQ(player()->hitPoints, 100);
        }
    }
}

TEST_F(NpcControllerTest, SpeedChangesReachTheHookAndStoppingIsReportedAfterTheIdleDelay) {
    boot(rangeObjects(R"("idleDelay": 0.5, "walkSpeed": 1.5, "runSpeed": 4)"));
    std::vector<std::pair<float, double>> reports;
    KitHooks::npcSpeedChanged.connect([&](NpcController&, float s) { reports.push_back({s, rt().time().time}); });
    NpcController* n = npc();
    n->SetSpeed(4);
    // No frame runs between these calls and the check, so a change to a moving speed must reach
    // the hook at once, inside SetSpeed.
    n->SetSpeed(4);  // the same speed again is not a change
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 4.0f);
    const double stopAt = rt().time().time;
    n->StopNavigation();  // speed 0
    EXPECT_EQ(reports.size(), 1u) << "standing is reported only after the idle delay";
    // 0.7 s is 42 frames, enough to pass the 0.5 s idle delay.
    seconds(0.7);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].first, 0.0f);
    // The small tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(reports[1].second - stopAt, 0.5 - 1e-6);

    // With the hook empty the kit chooses the animation state itself.
    KitHooks::npcSpeedChanged.clear();
    auto* anim = comp<Animator>("/NPC");
    // Pairs of speed and expected state: the run speed 4 gives 2 and the walk speed 1.5 gives 1.
    // The 0.5 shows that a speed below walking still counts as moving, not as standing.
    const std::pair<float, int> states[] = {{4, 2}, {1.5f, 1}, {0.5f, 1}};
    for (auto [speed, state] : states) {
        n->SetSpeed(speed);
        EXPECT_EQ(anim->GetInteger("AnimState"), state) << speed;
    }
    n->SetSpeed(0);
    seconds(0.7);
    EXPECT_EQ(anim->GetInteger("AnimState"), 0);
}

TEST_F(NpcControllerTest, EnabledNpcsRegisterAndTheEnablingHookRunsLast) {
    int enabledHook = 0;
    bool registeredWhenHooked = false;
    // Connected before boot because the NPC is enabled while the scene loads; connected later, the
    // first call would be missed. SetUp has already emptied the hooks and boot leaves them alone.
    KitHooks::npcEnabled.connect([&](NpcController& n) {
        ++enabledHook;
        // Membership is read inside the hook itself, since checking after boot could not tell
        // whether registering came before or after it.
        registeredWhenHooked = n.registry && n.registry->contains(&n);
    });
    boot(rangeObjects());
    EXPECT_EQ(enabledHook, 1);
    EXPECT_TRUE(registeredWhenHooked);
    NpcRegistry* reg = comp<NpcRegistry>("/Registry");
    EXPECT_EQ(reg->count(), 1);
    // Taking the NPC out by hand empties the registry first, so the final count of 1 can only come
    // from waking it, and it also shows that the entry is not doubled.
    reg->Unregister(npc());
    EXPECT_EQ(reg->count(), 0);
    at("/NPC")->SetActive(false);
    at("/NPC")->SetActive(true);
    EXPECT_EQ(enabledHook, 2) << "waking an NPC again runs the hook again";
    EXPECT_EQ(reg->count(), 1);
}

}  // namespace
}  // namespace scope::test
