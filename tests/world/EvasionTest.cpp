// Runaway targets (straight to a point or along a route), escape reports to mission control,
// civilian panic, NPCs that hear the player's shots, and the level-start poses.
#include <gtest/gtest.h>

#include "kit/NpcController.h"
#include "kit/PathMover.h"
#include "combat/CharacterDamage.h"
#include "kit/KitHooks.h"
#include "kit/WeaponController.h"
#include "world/EvadeAI.h"
#include "world/FleeCivillians.h"
#include "world/MyWayPointManager.h"
#include "world/ShotAlarm.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

// An NPC named `name` with a controller, an animated model and an EvadeAI; `walker` adds a
// MyWayPointManager with those fields.
json runner(const std::string& name, json evadeFields, json walkerFields = nullptr, Vec3 at = {}) {
    json comps = movingBox();
    // The model is addressed by a path from the scene root, so a runner has to be a top-level
    // object for the reference to resolve.
    comps.push_back(component("NpcController", {{"animatedModel", "/" + name + "/Model"}}));
    // Only a JSON null leaves the walker out. Fields without a route still add one, which the case
    // of a walker without a route depends on.
    if (!walkerFields.is_null()) comps.push_back(component("MyWayPointManager", std::move(walkerFields)));
    comps.push_back(component("EvadeAI", std::move(evadeFields)));
    return object(name, at, comps, json::array({object("Model", {}, json::array({component("Animator")}))}));
}

json route(const std::vector<Vec3>& points) {
    json kids = json::array();
    for (size_t i = 0; i < points.size(); ++i) {
        // The names count from WP0 in the order of `points`, so a test can tell by name which
        // point the walker is heading for.
        json wp = object("WP" + std::to_string(i), points[i], json::array({triggerBox(0.5f)}));
        wp["tag"] = "WayPoint";
        kids.push_back(wp);
    }
    return object("Route", {}, json::array(), kids);
}

json escapeZone(Vec3 at) {
    json z = object("ExitZone", at, json::array({triggerBox(4)}));
    z["tag"] = "Escaped";
    return z;
}

class EvasionTest : public WorldFixture {
protected:
    // The three lookups rely on the layout made by runner(): the components sit on the top-level
    // object, the animator on its child Model.
    EvadeAI* evadeOf(const std::string& name) { return comp<EvadeAI>("/" + name); }
    Animator* modelOf(const std::string& name) { return comp<Animator>("/" + name + "/Model"); }
    NpcController* npcOf(const std::string& name) { return comp<NpcController>("/" + name); }
};

TEST_F(EvasionTest, MoveToPointClosesHalfAMetrePerFrameAndStopsTwoMetresShort) {
    play(json::array({object("Exit", {0, 0, 10}),
                      runner("Boss", {{"evadeType", "moveToPoint"}, {"followPoint", "/Exit"}, {"speed", 50}})}));
    evadeOf("Boss")->evade();
    EXPECT_TRUE(evadeOf("Boss")->evasion);
    EXPECT_TRUE(npcOf("Boss")->navigationStopped());
    EXPECT_EQ(modelOf("Boss")->state(), "run");
    // Speed 50 means 0.5 m per frame at 60 fps. The 8 m to the stopping place take 16 frames, so
    // the 40 frames after this one would show a runner that overshoots or creeps closer.
    frames(1);
    EXPECT_FLOAT_EQ(pos("/Boss").z, 0.5f);
    frames(40);
    EXPECT_FLOAT_EQ(pos("/Boss").z, 8.0f);
    // Arriving does not end the evasion: the flag stays up and the run animation goes on while the
    // runner stands at its stopping distance.
    EXPECT_TRUE(evadeOf("Boss")->evasion);
    EXPECT_EQ(modelOf("Boss")->state(), "run");
}

TEST_F(EvasionTest, RunnerHoldsWhileTheGameIsPausedAndSlowsInSlowMotion) {
    play(json::array({object("Exit", {0, 0, 30}),
                      runner("Boss", {{"evadeType", "moveToPoint"}, {"followPoint", "/Exit"}, {"speed", 50}})}));
    evadeOf("Boss")->evade();
    rt->time().setTimeScale(0, "test");
    frames(20);
    EXPECT_EQ(pos("/Boss"), Vec3{});
    rt->time().setTimeScale(0.02f, "test");  // the bullet camera's slow motion
    frames(1);
    // One frame at a time scale of 0.02 shrinks the 0.5 m step to 0.01 m; a fixed step per frame
    // would land at 0.5.
    EXPECT_NEAR(pos("/Boss").z, 0.5f * 0.02f, 1e-6);
}

// Speeds are written per 60 fps frame; a desktop running at another rate must cover the same
// ground in the same game time, for the straight runner and the route walker alike.
class EvasionFrameRate : public EvasionTest, public ::testing::WithParamInterface<int> {};

TEST_P(EvasionFrameRate, RunnerAndWalkerCoverTheSameGroundPerGameSecond) {
    // The two run in parallel lanes 10 m apart, each 100 m long. In two game seconds Boss covers
    // 60 m and Courier 24 m, so neither arrives and the distance depends on speed alone.
    play(json::array({object("Exit", {10, 0, 100}), route({{0, 0, 100}}),
                      runner("Boss", {{"evadeType", "moveToPoint"}, {"followPoint", "/Exit"}, {"speed", 50}}, nullptr,
                             {10, 0, 0}),
                      runner("Courier", {{"evadeType", "followWayPoint"}}, {{"waypoint", "/Route"}, {"speed", 20}})}));
    evadeOf("Boss")->evade();
    evadeOf("Courier")->evade();
    const int fps = GetParam();
    // The frame count and frame length change together: 60 frames of 1/30 s or 240 frames of 1/120
    // s both add up to two seconds.
    frames(fps * 2, 1.0f / static_cast<float>(fps));  // two game seconds
    EXPECT_NEAR(pos("/Boss").z, 0.5f * 60 * 2, 1e-2) << fps << " fps";
    EXPECT_NEAR(pos("/Courier").z, 0.2f * 60 * 2, 1e-2) << fps << " fps";
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, EvasionFrameRate, ::testing::Values(30, 60, 120));

TEST_F(EvasionTest, MoveToPointWithoutDestinationLeavesTheNpcAlone) {
    play(json::array({runner("Boss", {{"evadeType", "moveToPoint"}, {"speed", 50}})}));
    evadeOf("Boss")->evade();
    frames(10);
    // A refused evade() must leave nothing half started: no flag, no stopped navigation and no run
    // animation, or the NPC would stand without anything steering it.
    EXPECT_FALSE(evadeOf("Boss")->evasion);
    EXPECT_FALSE(npcOf("Boss")->navigationStopped());
    EXPECT_NE(modelOf("Boss")->state(), "run");
    EXPECT_EQ(pos("/Boss"), Vec3{});
}

TEST_F(EvasionTest, SecondEvadeIsIgnored) {
    play(json::array({route({{0, 0, 3}, {3, 0, 3}, {3, 0, 0}}),
                      runner("Boss", {{"evadeType", "followWayPoint"}}, {{"waypoint", "/Route"}, {"speed", 10}})}));
    evadeOf("Boss")->evade();
    // Speed 10 is 0.1 m per frame, so 45 frames walk about 4.5 m: past WP0 at 3 m and short of WP1
    // at 6 m along the route. The index therefore has to be 1 here.
    frames(45);
    auto* walker = comp<MyWayPointManager>("/Boss");
    ASSERT_EQ(walker->waypointNum(), 1);
    // This state serves as a marker. An evasion that started over would put the model back into
    // "run" and the walker back to WP0.
    modelOf("Boss")->Play("flinch");
    evadeOf("Boss")->evade();
    EXPECT_EQ(modelOf("Boss")->state(), "flinch");
    EXPECT_EQ(walker->waypointNum(), 1);
    EXPECT_EQ(walker->currentTarget()->name, "WP1");
}

TEST_F(EvasionTest, LoopingRouteEvadesForEver) {
    play(json::array({route({{0, 0, 3}, {3, 0, 3}, {3, 0, 0}}),
                      runner("Boss", {{"evadeType", "followWayPoint"}},
                             {{"waypoint", "/Route"}, {"speed", 30}, {"walkLoop", true}})}));
    evadeOf("Boss")->evade();
    // Speed 30 covers 0.3 m per frame, 180 m in all, while one round through the three points is
    // about 10.2 m, so the walker passes its last point many times.
    frames(600);  // several rounds
    EXPECT_TRUE(evadeOf("Boss")->evasion);
    EXPECT_TRUE(npcOf("Boss")->navigationStopped());
    EXPECT_TRUE(comp<MyWayPointManager>("/Boss")->walking());
}

struct NoRouteCase {
    const char* label;
    // Null means no MyWayPointManager at all, as in runner().
    json walkerFields;
    const char* expectLog;
    friend void PrintTo(const NoRouteCase& c, std::ostream* os) { *os << c.label; }
};

class EvadeWithoutRoute : public EvasionTest, public ::testing::WithParamInterface<NoRouteCase> {};

TEST_P(EvadeWithoutRoute, StaysWithItsController) {
    play(json::array({runner("Boss", {{"evadeType", "followWayPoint"}}, GetParam().walkerFields)}));
    evadeOf("Boss")->evade();
    EXPECT_TRUE(logged(GetParam().expectLog));
    EXPECT_FALSE(evadeOf("Boss")->evasion);
    EXPECT_FALSE(npcOf("Boss")->navigationStopped());
    EXPECT_NE(modelOf("Boss")->state(), "run");
}

// The labels contain spaces, which gtest does not accept in test names, so the name is chosen by
// the label's first letter. A further case needs a branch of its own here, because names must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvadeWithoutRoute,
    ::testing::Values(NoRouteCase{"no walker", nullptr, "followWayPoint needs a MyWayPointManager on the same object"},
                      NoRouteCase{"walker without a route", json{{"speed", 10}}, "Please assign a waypoint"}),
    [](const auto& info) { return std::string(info.param.label[0] == 'n' ? "NoWalker" : "NoRoute"); });

struct EscapeCase {
    std::string npc;
    bool evadingFirst;
    bool missionFails;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) {
        *os << c.npc << (c.evadingFirst ? " evading" : " not evading") << (c.missionFails ? ", fails" : ", no failure");
    }
};

class Escapes : public EvasionTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(Escapes, ReachingAnEscapePointFailsTheMissionOnlyForATarget) {
    const EscapeCase& c = GetParam();
    play(json::array({gameManager({"Boss"}), object("Cfpp", {}), object("Exit", {0, 0, 40}), escapeZone({0, 0, 20}),
                      runner(c.npc, {{"evadeType", "moveToPoint"}, {"followPoint", "/Exit"}, {"speed", 10}})}),
         levelMode);
    // The cases make sense only if Boss alone is on the target list, so the test stops here
    // otherwise.
    ASSERT_EQ(levelManager()->targets(), std::vector<std::string>{"Boss"});
    if (c.evadingFirst) evadeOf(c.npc)->evade();
    // Moving the runner into the zone by hand saves the walk: at speed 10 it makes 0.1 m per frame
    // and would need 200 frames for the 20 m.
    place("/" + c.npc, {0, 0, 20});
    frames(3);
    EXPECT_EQ(levelManager()->failed(), c.missionFails);
    EXPECT_EQ(failureStarted(), c.missionFails);
    // A second contact is reported again; mission control acts on the first only.
    place("/" + c.npc, {0, 0, 0});
    frames(3);
    place("/" + c.npc, {0, 0, 20});
    seconds(1.5);
    // A target has touched the zone twice by now, yet the counter may stand only at 1. For the
    // bystander it stays at 0.
    EXPECT_EQ(LevelManager::SkipCounter, c.missionFails ? 1 : 0);
}

// The name decides and not the evasion: Boss fails the mission whether or not it was running,
// while Bystander does not even when evading.
INSTANTIATE_TEST_SUITE_P(Cases, Escapes,
                         ::testing::Values(EscapeCase{"Boss", true, true}, EscapeCase{"Boss", false, true},
                                           EscapeCase{"Bystander", true, false}),
                         [](const auto& info) {
                             return info.param.npc + (info.param.evadingFirst ? "Evading" : "NotEvading");
                         });

TEST_F(EvasionTest, EscapeWithoutMissionControlIsLoggedOnce) {
    play(json::array({escapeZone({0, 0, 20}), runner("Boss", {{"evadeType", "moveToPoint"}})}));
    place("/Boss", {0, 0, 20});
    frames(3);
    // Leaving the zone and coming back makes a second contact; staying inside would not show
    // whether the message is repeated.
    place("/Boss", {0, 0, 0});
    frames(3);
    place("/Boss", {0, 0, 20});
    frames(3);
    int lines = 0;
    // The comparison adds 1 for a line containing the message and 0 for the others.
    for (const std::string& l : rt->log().lines()) lines += l.find("no LevelManager in the scene") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// ---- civilian panic ---------------------------------------------------------------------------

json civilian(const std::string& name, Vec3 at) {
    // The path to "/Safe" is given but no start is asked for, so the civilian stands until the
    // panic. The spatial source is there for the check that the cries are positional.
    return object(name, at,
                  json::array({component("PathMover", {{"waypoints", json::array({"/Safe"})}, {"speed", 3}}),
                               component("Animator"), component("AudioSource", {{"spatial", true}})}));
}

json intruder(const std::string& name, const std::string& tag, Vec3 at) {
    json o = object(name, at, movingBox());
    o["tag"] = tag;
    return o;
}

class CivilianPanic : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The intruders wait 20 m beyond the centre of the zone and 5 m apart, so it starts out
        // empty and each test chooses who enters first.
        play(json::array({object("Safe", {50, 0, 0}), civilian("Civ1", {0, 0, -5}), civilian("Civ2", {2, 0, -5}),
                          object("PanicZone", {0, 0, 10},
                                 json::array({triggerBox(4), component("FleeCivillians",
                                                                       {{"Civillains", {"/Civ1", "/Civ2"}},
                                                                        {"panicSounds", {"scream", "scream_high"}}})})),
                          intruder("Crate", "Untagged", {0, 0, 30}), intruder("Arm", "Flesh", {5, 0, 30}),
                          intruder("Leg", "Flesh", {10, 0, 30})}));
    }
    bool fleeing(const std::string& civ) {
        // Both signs are required: a civilian sliding along without the run animation, or running
        // on the spot, does not count as fleeing.
        return comp<PathMover>("/" + civ)->moving() && comp<Animator>("/" + civ)->GetBool("run");
    }
};

TEST_F(CivilianPanic, OnlyABodyPartSetsTheCrowdOff) {
    place("/Crate", {0, 0, 10});
    frames(3);
    EXPECT_FALSE(fleeing("Civ1"));
    EXPECT_TRUE(at("/PanicZone")->activeSelf());

    EXPECT_TRUE(rt->audio().log().empty());

    // The crate is still in the zone. Its contact must neither have used up the one panic nor keep
    // the arm from setting it off.
    place("/Arm", {0, 0, 10});
    frames(3);
    EXPECT_TRUE(fleeing("Civ1"));
    EXPECT_TRUE(fleeing("Civ2"));
    EXPECT_FALSE(at("/PanicZone")->activeSelf());
    // Each civilian cries out from where it stands, the cries dealt in turn.
    auto cries = rt->audio().since(0);
    ASSERT_EQ(cries.size(), 2u);
    EXPECT_EQ(cries[0]->clip, "scream");
    EXPECT_EQ(cries[0]->source, "Civ1");
    EXPECT_EQ(cries[1]->clip, "scream_high");
    EXPECT_EQ(cries[1]->source, "Civ2");
    EXPECT_TRUE(cries[1]->positional);
}

TEST_F(CivilianPanic, FiresOnce) {
    place("/Arm", {0, 0, 10});
    frames(3);
    // Calm the crowd by hand; a later body part in the volume must not set it off again.
    for (const char* civ : {"/Civ1", "/Civ2"}) {
        comp<PathMover>(civ)->StopMoving();
        comp<Animator>(civ)->SetBool("run", false);
    }
    // The leg has not been in the zone before, so this is a fresh contact and not the arm's old
    // one.
    place("/Leg", {0, 0, 10});
    frames(3);
    EXPECT_FALSE(comp<PathMover>("/Civ1")->moving());
    EXPECT_FALSE(comp<Animator>("/Civ2")->GetBool("run"));
}

TEST_F(CivilianPanic, APanicCallSetsThePatrollingCrowdOffOnce) {
    // A civilian walking a patrol under its controller leaves it to run.
    auto* walkerCiv = at("/Civ1");
    // Only Civ1 gets a controller, so the same call has to cope with a civilian that has one to
    // stop and with one that has none.
    walkerCiv->AddComponent<NpcController>();
    comp<FleeCivillians>("/PanicZone")->panic();
    EXPECT_TRUE(fleeing("Civ1"));
    EXPECT_TRUE(fleeing("Civ2"));
    EXPECT_TRUE(comp<NpcController>("/Civ1")->navigationStopped());
    EXPECT_FALSE(at("/PanicZone")->activeSelf());
    comp<PathMover>("/Civ2")->StopMoving();
    // The zone is already switched off, but a direct call still reaches its component, so being
    // inactive is not enough to keep the panic from starting twice.
    comp<FleeCivillians>("/PanicZone")->panic();
    EXPECT_FALSE(comp<PathMover>("/Civ2")->moving()) << "set off once";
}

// ---- hearing shots ----------------------------------------------------------------------------

// A listener: an NPC with a controller and a ShotAlarm whose alarm switches `marker` off.
json listener(const std::string& name, Vec3 at, float hearing, const std::string& marker, bool hunt = false) {
    // The marker going off is a sign separate from the `alarmed` flag: the flag rises at the shot,
    // while the onAlarmed action runs only once the 0.5 s reaction time is over.
    return object(name, at,
                  json::array({component("NpcController"), component("CharacterDamage"),
                               component("ShotAlarm", {{"hearingRange", hearing},
                                                       {"huntOnAlarm", hunt},
                                                       {"reactionTime", 0.5},
                                                       {"onAlarmed", json::array({{{"target", marker}, {"op", "SetActive"},
                                                                                   {"arg", false}}})}})}));
}

class ShotAlarms : public WorldFixture {
protected:
    // A rifle at the origin aims along +z; each listener switches its own marker off.
    void SetUp() override {
        WorldFixture::SetUp();
        json objects = json::array({object("Rifle", {}, json::array({component("WeaponController", {{"range", 100}}),
                                                                      component("AudioSource")}))});
        // Each name is a listener's name followed by "Mark", the pattern alarmedMark() uses to
        // find it.
        for (const char* m : {"NearLineMark", "WideMark", "BehindMark", "ShooterMark", "PastRangeMark", "DeadMark"})
            objects.push_back(object(m, {}));
        objects.push_back(listener("NearLine", {3, 0, 40}, 5, "/NearLineMark", true));  // 3.4 m off the line
        // The line of fire passes 20 m away, four times the hearing range.
        objects.push_back(listener("Wide", {20, 0, 40}, 5, "/WideMark"));
        // The shot goes the other way, so the nearest point to this listener is the rifle itself,
        // 30 m off.
        objects.push_back(listener("Behind", {0, 0, -30}, 5, "/BehindMark"));
        objects.push_back(listener("Shooter", {0, 0, -3}, 5, "/ShooterMark"));    // beside the firing point
        objects.push_back(listener("PastRange", {0, 0, 130}, 5, "/PastRangeMark"));  // beyond the rifle's reach
        // Standing right on the line of fire, this one would hear the shot; only its lack of hit
        // points keeps it quiet.
        objects.push_back(listener("Dead", {0, 0, 20}, 5, "/DeadMark"));
        play(objects);
        // The component exists only after play() has built the scene, so the hit points are taken
        // away here.
        comp<CharacterDamage>("/Dead")->hitPoints = 0;
    }
    // Raises the hook directly, so the listeners learn of the shot through it alone and no bullet
    // has to be simulated.
    void shoot() { KitHooks::weaponFired.emit(*comp<WeaponController>("/Rifle")); }
    bool alarmedMark(const std::string& name) { return !at("/" + name + "Mark")->activeSelf(); }
};

TEST_F(ShotAlarms, ANearShotAlarmsAfterTheReactionTimeOnlyTheLivingWithinHearing) {
    shoot();
    EXPECT_TRUE(comp<ShotAlarm>("/NearLine")->alarmed);
    EXPECT_FALSE(alarmedMark("NearLine")) << "not before the reaction time";
    frames(40);  // 0.67 s
    const struct {
        const char* name;
        bool alarmed;
    } cases[] = {{"NearLine", true}, {"Wide", false}, {"Behind", false}, {"Shooter", true},
                 {"PastRange", false}, {"Dead", false}};
    for (const auto& c : cases) EXPECT_EQ(alarmedMark(c.name), c.alarmed) << c.name;
    EXPECT_TRUE(comp<NpcController>("/NearLine")->huntPlayer) << "a gunman turns on the shooter";
    // This listener was alarmed too, but its huntOnAlarm is false, so an alarm alone does not
    // start a hunt.
    EXPECT_FALSE(comp<NpcController>("/Shooter")->huntPlayer);
}

TEST_F(ShotAlarms, AnNpcReactsOnceAndNotAfterDyingInTheReactionTime) {
    shoot();
    frames(40);
    // Switched back on so that a second alarm would show by switching it off again.
    at("/NearLineMark")->SetActive(true);
    shoot();
    // Wide is out of earshot of both shots, so its alarm is raised by hand. It has to come while
    // the NPC is alive; the hit points go to zero on the next line, before any of the reaction
    // time has passed.
    comp<ShotAlarm>("/Wide")->alarm();  // a bound timer or a bystander's death
    comp<CharacterDamage>("/Wide")->hitPoints = 0;
    frames(40);
    EXPECT_FALSE(alarmedMark("NearLine")) << "the second shot is not a second alarm";
    EXPECT_FALSE(alarmedMark("Wide")) << "killed before it could react";
}

// ---- level-start poses ------------------------------------------------------------------------

struct PoseCase {
    std::string behaviour;
    std::string parameter;
    friend void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.behaviour << " sets " << c.parameter; }
};

class PoseSetters : public WorldFixture, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseSetters, SetOneAnimatorBoolOnTheFirstFrame) {
    // Its own animator, or on an NPC whose animator sits on the model child, that one.
    play(json::array({object("Npc", {}, json::array({component("Animator"), component(GetParam().behaviour)})),
                      object("Figure", {5, 0, 0}, json::array({component(GetParam().behaviour)}),
                             json::array({object("Model", {}, json::array({component("Animator")}))}))}));
    for (const char* at : {"/Npc", "/Figure/Model"}) {
        auto* animator = comp<Animator>(at);
        // Checking all three bools proves that the expected one is set and that the other two are
        // left false.
        for (const char* p : {"walk", "Fear", "Terified"})
            EXPECT_EQ(animator->GetBool(p), p == GetParam().parameter) << at << " " << p;
    }
}

// The behaviour names do not tell which bool is set: TerifiedMove sets "Fear", and Fear2 sets
// "Terified". The spelling has to match the animator parameter exactly.
INSTANTIATE_TEST_SUITE_P(Poses, PoseSetters,
                         ::testing::Values(PoseCase{"StartMoving", "walk"}, PoseCase{"FearMove", "Fear"},
                                           PoseCase{"TerifiedMove", "Fear"}, PoseCase{"Fear2", "Terified"}),
                         [](const auto& info) { return info.param.behaviour; });

}  // namespace
}  // namespace scope::test
