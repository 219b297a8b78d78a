// Scripted cameras and the car escape: the fly-in's timing on game time, the mission-target
// camera, the viewpoint switch and slow-motion toggle, and the car sequence (its door seen
// to open and shut) that ends in a failed mission.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/PathMover.h"
#include "world/CameraAngles.h"
#include "world/CameraScript.h"
#include "world/CarDoor.h"
#include "world/CutsceneManager.h"
#include "world/OpenDoorAndSitIn.h"
#include "world/moveInsideCar.h"
#include "WorldFixture.h"
#include "support/CaseNames.h"

namespace scope::test {
namespace {

// ---- fly-in -------------------------------------------------------------------------------------

struct FlyCase {
    // The value handed to StartCutscene. The flight is this less 0.5 s and never below zero: 2.5
    // gives 2.0 s, while 0.3 gives 0 and not -0.2.
    float time;
    double flight;  // seconds it flies
    // GoogleTest finds this friend through its argument's type and uses it to print the case in
    // failure messages.
    friend void PrintTo(const FlyCase& c, std::ostream* os) { *os << "time " << c.time << " s, flies " << c.flight << " s"; }
};

class FlyIn : public WorldFixture, public ::testing::WithParamInterface<FlyCase> {};

// The camera begins at (50, 0, 50), away from both marks, so finding it at the origin right after
// the call shows that StartCutscene itself put it on the initial point.
TEST_P(FlyIn, FliesTimeLessHalfASecondHoldsOneSecondAndHides) {
    json cam = object("CutCam", {50, 0, 50},
                      json::array({component("CutsceneManager",
                                             {{"speed", 2},
                                              {"scene", json::array({json{{"actor", "/Actor"}, {"initialPoint", "/Start"}}})}})}));
    // Inactive before the scene is built, so the activeSelf check after StartCutscene proves that
    // the call switched the camera on.
    cam["active"] = false;
    play(json::array({object("Start", {0, 0, 0}), object("Actor", {0, 0, 100}), cam}));
    auto* manager = comp<CutsceneManager>("/CutCam");
    const double flight = GetParam().flight;
    manager->StartCutscene(0, GetParam().time);
    // Read straight after the start; the later waits are measured from here and not from one
    // another, so their frame rounding doesn't add up.
    const double t0 = now();
    EXPECT_TRUE(at("/CutCam")->activeSelf());
    EXPECT_EQ(pos("/CutCam"), Vec3{});

    gameSecondsSince(t0, flight + 0.1);
    EXPECT_FALSE(manager->started);
    // 2 m/s towards the actor for the flight, give or take a frame.
    EXPECT_NEAR(pos("/CutCam").z, 2 * flight, 2.0 / 60 + 1e-3);
    const Vec3 held = pos("/CutCam");
    // The two waits, 0.95 s and 1.05 s after the flight, bracket the one-second hold with three
    // frames of 1/60 s to spare on either side.
    gameSecondsSince(t0, flight + 0.95);
    EXPECT_TRUE(at("/CutCam")->activeSelf());
    EXPECT_EQ(pos("/CutCam"), held);
    gameSecondsSince(t0, flight + 1.05);
    EXPECT_FALSE(at("/CutCam")->activeSelf());
}

// 0.5 is the edge where the flight becomes zero and 0.3 lies below it; in both the camera stays at
// the start, holds and hides. 2.5 flies 2 s and covers 4 m of the 100 m to the actor.
INSTANTIATE_TEST_SUITE_P(Times, FlyIn, ::testing::Values(FlyCase{0.5f, 0.0}, FlyCase{0.3f, 0.0}, FlyCase{2.5f, 2.0}),
                         [](const auto& info) { return "Time" + caseNumber(info.param.time); });

// The component gets no scene list, so mission 3 has nothing to index. The refusal must leave a
// log line and must not activate the camera.
TEST_F(WorldFixture, FlyInOfAMissionWithoutSceneEntryIsRefused) {
    json cam = object("CutCam", {}, json::array({component("CutsceneManager", {{"speed", 2}})}));
    cam["active"] = false;
    play(json::array({cam}));
    comp<CutsceneManager>("/CutCam")->StartCutscene(3, 2);
    EXPECT_TRUE(logged("no scene entry with an initialPoint for mission 3 (0 entries)"));
    EXPECT_FALSE(at("/CutCam")->activeSelf());
}

// ---- mission-target camera ------------------------------------------------------------------------

struct QuestCase {
    int quest;
    std::string expectTarget;
    friend void PrintTo(const QuestCase& c, std::ostream* os) { *os << "mission " << c.quest << " -> " << c.expectTarget; }
};

class TargetCamera : public WorldFixture, public ::testing::WithParamInterface<QuestCase> {};

// The mission number indexes the enemies list, so the twelve names are added in order and Enemy7
// sits at index 7. Outside 0 to 11 the Target set in the scene must stay.
TEST_P(TargetCamera, TakesTheMissionsEnemyForMissionsZeroToEleven) {
    json enemies = json::array();
    json objects = json::array({gameManager(), object("Cfpp", {}), object("SceneTarget", {})});
    for (int i = 0; i < 12; ++i) {
        objects.push_back(object("Enemy" + std::to_string(i), {}));
        enemies.push_back("/Enemy" + std::to_string(i));
    }
    // Listed before the game manager: its first frame must still come after mission control's.
    objects.insert(objects.begin(),
                   object("TargetCam", {}, json::array({component("CameraScript", {{"Target", "/SceneTarget"},
                                                                                  {"enemies", enemies}})})));
    // The mission number goes in through play's settings callback, because the camera has already
    // chosen its target when play returns and the next line checks it.
    play(objects, [](StoredSettings& s) { s.SetInt(keys::Quest, GetParam().quest); });
    EXPECT_EQ(comp<CameraScript>("/TargetCam")->Target->name, GetParam().expectTarget);
}

// 0 and 11 are the ends of the list; 12 and -1 lie one step outside it and must fall back to the
// scene's target without reading past the list.
INSTANTIATE_TEST_SUITE_P(Quests, TargetCamera,
                         ::testing::Values(QuestCase{0, "Enemy0"}, QuestCase{7, "Enemy7"}, QuestCase{11, "Enemy11"},
                                           QuestCase{12, "SceneTarget"}, QuestCase{-1, "SceneTarget"}),
                         [](const auto& info) { return "Mission" + caseNumber(info.param.quest); });

class CameraMotion : public WorldFixture {
protected:
    // The goal is fixed at z = 10. play runs its warm-up frames before it returns, so the camera
    // may already have moved when the caller gets the pointer.
    CameraScript* playCamera(const std::string& property, float speed, float stopDistance, Vec3 camAt) {
        play(json::array({object("Goal", {0, 0, 10}),
                          object("TargetCam", camAt,
                                 json::array({component("CameraScript", {{"CamProperty", property},
                                                                         {"Target", "/Goal"},
                                                                         {"Speed", speed},
                                                                         {"StopDistance", stopDistance}})}))}));
        return comp<CameraScript>("/TargetCam");
    }
};

TEST_F(CameraMotion, LerpFasterThanOnePerFrameLandsOnTheTarget) {
    playCamera("Lerp", 120, 0, {0, 0, 0});  // 120 x 1/60 = 2 > 1
    // The share of the way has to be capped at 1. Uncapped, a share of 2 would throw the camera
    // from 0 to z = 20 and on the next frame back to 0, never resting on the goal.
    EXPECT_EQ(pos("/TargetCam"), (Vec3{0, 0, 10}));
}

TEST_F(CameraMotion, LerpStandsWithinStopDistance) {
    // From z = 6 the goal is 4 m away, inside the stop distance of 5, so the camera must not move
    // even at a speed that would otherwise reach the goal in one frame.
    playCamera("Lerp", 120, 5, {0, 0, 6});
    EXPECT_EQ(pos("/TargetCam"), (Vec3{0, 0, 6}));
}

TEST_F(CameraMotion, LerpTakesAFractionOfTheRemainingWayAndKeepsItsOrientation) {
    playCamera("Lerp", 6, 0, {0, 0, 0});  // 0.1 of the way per 1/60 s frame
    // The warm-up has already moved the camera, so the expected step is worked out from where it
    // stands now: from z = 1, for example, one frame leads to 1 + 9 x 0.1 = 1.9.
    const Vec3 before = pos("/TargetCam");
    frames(1);
    EXPECT_NEAR(pos("/TargetCam").z, before.z + (10 - before.z) * 0.1f, 1e-4);
    EXPECT_EQ(at("/TargetCam")->transform().rotation(), Quat{});
}

TEST_F(CameraMotion, RotateAroundCirclesTheTargetOnGameTime) {
    playCamera("RotateAround", 90, 0, {0, 0, 0});
    frames(58);  // with the warm-up, 60 frames: one second, a quarter turn
    // The camera starts 10 m from the goal at offset (0, 0, -10). 90 degrees per second for one
    // second turns that offset to (-10, 0, 0), which puts it at (-10, 0, 10) with the radius
    // unchanged.
    const Vec3 p = pos("/TargetCam");
    EXPECT_NEAR(distance(p, {0, 0, 10}), 10, 1e-3);
    EXPECT_NEAR(p.x, -10, 1e-3);  // a quarter turn clockwise seen from above
    EXPECT_NEAR(p.z, 10, 1e-3);
}

// ---- viewpoints and slow motion -----------------------------------------------------------------

TEST_F(WorldFixture, CameraAnglesLeaveOnlyTheChosenCameraActive) {
    play(json::array({object("C1", {}), object("C2", {}), object("C3", {}), object("C4", {}),
                      object("Angles", {}, json::array({component("CameraAngles", {{"cam1", "/C1"},
                                                                                   {"cam2", "/C2"},
                                                                                   {"cam3", "/C3"},
                                                                                   {"cam4", "/C4"}})}))}));
    auto* angles = comp<CameraAngles>("/Angles");
    // Pairs rather than an array indexed by the camera: g++ 12's bounds check misreads an
    // index into an array of member-function pointers once optimised (a false report).
    struct Pick {
        int chosen;
        void (CameraAngles::*op)();
    };
    // The order 3, 1, 4, 2 makes each later pick switch on a camera that an earlier pick had
    // switched off, so a method that merely disables the others would fail.
    for (auto [chosen, op] : {Pick{3, &CameraAngles::OnEnableCam3}, Pick{1, &CameraAngles::OnEnableCam1},
                              Pick{4, &CameraAngles::OnEnableCam4}, Pick{2, &CameraAngles::OnEnableCam2}}) {
        (angles->*op)();
        // The lookup has to find inactive objects too, since three of the four cameras are off in
        // each round.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(rt->FindPath("/C" + std::to_string(i))->activeSelf(), i == chosen) << chosen << " " << i;
    }
}

struct ScaleCase {
    float before, after;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "time scale " << c.before << " -> " << c.after; }
};

class SlowMotionToggle : public WorldFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SlowMotionToggle, OneBecomesSlowMotionAnythingElseBecomesOne) {
    play(json::array({object("Angles", {}, json::array({component("CameraAngles")}))}));
    // Set after play has run its warm-up frames, so those don't run at the scale under test, which
    // may be 0.
    rt->time().setTimeScale(GetParam().before, "test");
    comp<CameraAngles>("/Angles")->TimeChange();
    EXPECT_FLOAT_EQ(rt->time().timeScale(), GetParam().after);
}

// The choice hangs on the scale being 1, not on it being 0.3: a stopped clock (0) and a slower one
// (0.02) also go back to 1.
INSTANTIATE_TEST_SUITE_P(Scales, SlowMotionToggle,
                         ::testing::Values(ScaleCase{1, 0.3f}, ScaleCase{0.3f, 1}, ScaleCase{0, 1}, ScaleCase{0.02f, 1}),
                         [](const auto& info) { return "From" + caseNumber(info.param.before); });

// ---- car escape ---------------------------------------------------------------------------------

class CarEscape : public WorldFixture {
protected:
    // The base set-up comes first because play needs the fixture ready. Each test then begins with
    // the limb already inside the door zone, as Walking and DoorZone share the point (170, 5,
    // 150), while the stranger stands far outside.
    void SetUp() override {
        WorldFixture::SetUp();
        json dummy = object("Dummy", {0, 0, 0}, json::array({component("moveInsideCar")}));
        // The seated figure starts hidden; the sequence has to activate it when it takes the
        // walking figure's place.
        dummy["active"] = false;
        // The limb, not its parent, carries the collider and the Flesh tag. Moving Walking takes
        // it along, and that is what produces the trigger exit.
        json limb = object("Limb", {0, 0, 0}, movingBox(0.4f));
        limb["tag"] = "Flesh";
        json stranger = object("Stranger", {0, 0, 40}, movingBox(0.4f));
        stranger["tag"] = "Flesh";
        json walking = object("Walking", {170, 5, 150}, json::array(), json::array({limb}));
        walking["rotation"] = vec({0, 90, 0});
        // The end point is 128 m ahead of the car, 12.8 s at 10 m/s, so the car is still driving
        // when the mission fails.
        play(json::array({gameManager(), object("Cfpp", {}), object("CarEnd", {300, 5, 153}),
                          object("Car", {172, 5, 153},
                                 json::array({component("Animator"),
                                              component("PathMover", {{"waypoints", {"/CarEnd"}}, {"speed", 10}})}),
                                 json::array({object("Door", {-1, 0, 1}, json::array({component("CarDoor", {{"openAngle", 70}})}))})),
                          walking, dummy, stranger,
                          object("DoorZone", {170, 5, 150},
                                 json::array({triggerBox(3), component("OpenDoorAndSitIn", {{"Car", "/Car"},
                                                                                           {"PlayerAnim", "/Walking"},
                                                                                           {"DummyPlayer", "/Dummy"},
                                                                                           {"gameManager", "/GameManager"}})}))}));
    }
    Animator* car() { return comp<Animator>("/Car"); }
    // Steps until `t` seconds of game time after `t0`.
    void until(double t0, double t) {
        gameSecondsSince(t0, t);
    }
};

TEST_F(CarEscape, RunsItsStepsOnGameTimeAndFailsTheMissionAfterSevenAndAHalfSeconds) {
    GameObject* dummy = at("/Dummy");  // its path changes when it is seated in the car
    // The door swings out (its rear edge away from the car's side) as he gets in.
    auto doorAngle = [&] {
        // The door's rear edge points along local -z. Shut, it is (0, 0, -1) and atan2(0, 1) gives
        // 0; swung out by 70 degrees it is about (-0.94, 0, -0.34), which gives 70. The local
        // rotation leaves the car's own heading out of it.
        Vec3 back = at("/Car/Door")->transform().localRotation * Vec3{0, 0, -1};
        return std::atan2(-back.x, -back.z) * kRadToDeg;  // 0 shut, positive out to the left
    };
    EXPECT_NEAR(doorAngle(), 0, 1e-3f);
    // The character's body part leaves the door zone.
    place("/Walking", {170, 5, 160});
    // Taken before the exit is noticed, so the sequence may start up to two frames (about 0.03 s)
    // after t0. The checkpoints below leave room for that.
    const double t0 = now();
    frames(2);  // the exit arrives with the next physics step
    // DoOnce is true until the sequence starts and false from then on. The test stops here if it
    // didn't start, since the later steps would mean nothing.
    ASSERT_FALSE(comp<OpenDoorAndSitIn>("/DoorZone")->DoOnce);
    EXPECT_EQ(car()->state(), "DoorOpen");
    EXPECT_FALSE(dummy->activeSelf());

    until(t0, 0.65);
    EXPECT_NEAR(comp<CarDoor>("/Car/Door")->openness(), 1, 1e-6f);
    EXPECT_NEAR(doorAngle(), 70, 0.1f);
    EXPECT_FALSE(at("/Walking")->activeSelf());
    EXPECT_TRUE(dummy->activeSelf());
    EXPECT_EQ(dummy->transform().position(), moveInsideCar::kSeat);  // pinned to the seat
    EXPECT_EQ(car()->state(), "DoorOpen");

    until(t0, 1.65);
    EXPECT_EQ(car()->state(), "DoorClose");
    // While the door closes the figure is not yet a child of the car; its own pin holds it on the
    // seat point.
    EXPECT_EQ(dummy->parent(), nullptr);

    until(t0, 2.65);
    EXPECT_EQ(comp<CarDoor>("/Car/Door")->openness(), 0) << "shut again before the car pulls away";
    EXPECT_NEAR(doorAngle(), 0, 1e-3f);
    EXPECT_EQ(dummy->parent(), at("/Car"));
    // The pin must be off once the figure is parented to the car, or it would keep pulling him
    // back to the fixed seat point while the car drives away.
    EXPECT_FALSE(dummy->GetComponent<moveInsideCar>()->enabled());
    EXPECT_TRUE(comp<PathMover>("/Car")->moving());
    const float carX = pos("/Car").x;
    frames(10);
    EXPECT_GT(pos("/Car").x, carX);
    EXPECT_GT(dummy->transform().position().x, moveInsideCar::kSeat.x);  // carried away

    // 7.4 and 7.65 s lie on either side of the 7.5 s step, the later one with room for the delayed
    // start.
    until(t0, 7.4);
    EXPECT_FALSE(failureStarted());
    until(t0, 7.65);
    EXPECT_TRUE(failureStarted());
}

TEST_F(CarEscape, ASecondExitDoesNotRestartTheSequence) {
    place("/Walking", {170, 5, 160});
    const double t0 = now();
    until(t0, 2.0);
    ASSERT_EQ(car()->state(), "DoorClose");
    // The stranger has the same tag as the limb, so his exit would count if the sequence could
    // start again. The frames between the two moves let physics register the entry, without which
    // there is no exit.
    place("/Stranger", {170, 5, 150});
    frames(3);
    place("/Stranger", {170, 5, 140});
    frames(3);
    // A restart would have put the car back into DoorOpen.
    EXPECT_EQ(car()->state(), "DoorClose");
    until(t0, 9.0);
    EXPECT_EQ(LevelManager::SkipCounter, 1);  // one failure sequence ran to its popup
}

TEST_F(CarEscape, OtherBodiesLeavingTheZoneDoNothing) {
    place("/Stranger", {170, 5, 150});
    frames(3);
    // The tag changes while the stranger is inside, so he enters as Flesh and leaves as Untagged:
    // it is the tag at the exit that decides. The limb stays in the zone throughout.
    at("/Stranger")->tag = "Untagged";
    place("/Stranger", {170, 5, 140});
    frames(3);
    EXPECT_TRUE(comp<OpenDoorAndSitIn>("/DoorZone")->DoOnce);
    EXPECT_NE(car()->state(), "DoorOpen");
}

TEST_F(WorldFixture, SeatPinHoldsItsObjectOnTheSeatPoint) {
    play(json::array({object("Seated", {1, 2, 3}, json::array({component("moveInsideCar")}))}));
    EXPECT_EQ(pos("/Seated"), moveInsideCar::kSeat);
    // Pushed half a metre off the seat, the object must be back after one frame, so the pin acts
    // continually and not just at the start.
    place("/Seated", moveInsideCar::kSeat + Vec3{0, 0.5f, 0});
    frames(1);
    EXPECT_EQ(pos("/Seated"), moveInsideCar::kSeat);
}

}  // namespace
}  // namespace scope::test
