// Cover movement between the two stops: requests by touch button and keypad key, the 3 s
// glide on game time, its speed limit and the pause.
#include <gtest/gtest.h>

#include "world/ConfinedMovement.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

using Side = ConfinedMovement::Position;
// The stops are eye points, as in the levels: the look camera starts on the right one.
const Vec3 kRight{10, 1.6f, 0}, kLeft{0, 1.6f, 0};
// The rig as the player scene builds it: the body below the eye, the rifle hanging under the
// look camera (which is the main camera too).
const Vec3 kBodyBelowEye{0, -0.7f, 0}, kRifleFromEye{0.22f, -0.27f, 0.72f};

class CoverMovement : public WorldFixture {
protected:
    void playWithSpeed(float speed) {
        play(json::array({object("RightStop", kRight), object("LeftStop", kLeft),
                          object("Rig", {},
                                 json::array({component("PlayerRig", {{"fpsCameraObject", "/Rig/Cam"},
                                                                      {"playerObject", "/Rig/Body"},
                                                                      {"weaponsObject", "/Rig/Cam/Weapons"},
                                                                      {"mainCameraObject", "/Rig/Cam"}})}),
                                 json::array({object("Body", {}),
                                              object("Cam", {}, json::array(), json::array({object("Weapons", {})}))})),
                          object("Cover", {}, json::array({component("ConfinedMovement",
                                                                    {{"playerComponent", "/Rig"},
                                                                     {"points", {"/RightStop", "/LeftStop"}},
                                                                     {"speed", speed}})}))}));
        place("/Rig/Cam", kRight);
        place("/Rig/Cam/Weapons", kRight + kRifleFromEye);
        place("/Rig/Body", kRight + kBodyBelowEye);
    }
    ConfinedMovement* cover() { return comp<ConfinedMovement>("/Cover"); }
    // The eye on the stop, the body and the rifle where they were around it.
    void expectRigAt(Vec3 eye) {
        EXPECT_NEAR(distance(pos("/Rig/Cam"), eye), 0, 1e-4);
        EXPECT_NEAR(distance(pos("/Rig/Body"), eye + kBodyBelowEye), 0, 1e-4);
        EXPECT_NEAR(distance(pos("/Rig/Cam/Weapons"), eye + kRifleFromEye), 0, 1e-4);
    }
};

TEST_F(CoverMovement, StartsAtTheRightAndTakesTheRigParts) {
    playWithSpeed(1000);
    EXPECT_EQ(cover()->position, Side::right);
    EXPECT_EQ(cover()->fpsCam.get(), at("/Rig/Cam"));
    EXPECT_EQ(cover()->fpsPlayer.get(), at("/Rig/Body"));
    EXPECT_EQ(cover()->fpsWeapons.get(), at("/Rig/Cam/Weapons"));
    EXPECT_EQ(cover()->mainCam.get(), at("/Rig/Cam"));
    // Already at the right: "Right" does nothing.
    rt->input().setTouchButton("Right", true);
    frames(5);
    EXPECT_FALSE(cover()->moving);
    expectRigAt(kRight);
}

TEST_F(CoverMovement, HoldingLeftMakesOneWalkAndLaterRequestsWait) {
    playWithSpeed(1000);
    rt->input().setTouchButton("Left", true);
    frames(1);
    EXPECT_TRUE(cover()->moving);
    EXPECT_EQ(cover()->position, Side::right);  // changes at the end of the walk
    // A fast glide arrives at once, the rifle still under the eye (not inside it).
    expectRigAt(kLeft);
    const double started = now();
    // "Right" during the walk is ignored, as is "Left" held all along.
    rt->input().keyTap("keypad6");
    frames(1);
    EXPECT_TRUE(stepUntil([&] { return !cover()->moving; }, 5, "the walk to end"));
    EXPECT_NEAR(now() - started, ConfinedMovement::kWalkSeconds, 0.02);
    EXPECT_EQ(cover()->position, Side::left);
    frames(30);  // still holding "Left": no new walk
    EXPECT_FALSE(cover()->moving);

    rt->input().setTouchButton("Left", false);
    rt->input().setTouchButton("Right", true);
    frames(1);
    rt->input().setTouchButton("Right", false);
    EXPECT_TRUE(cover()->moving);
    expectRigAt(kRight);
    seconds(3.1);
    EXPECT_EQ(cover()->position, Side::right);
}

TEST_F(CoverMovement, KeypadKeysAskForMovesToo) {
    playWithSpeed(1000);
    rt->input().keyTap("keypad4");
    frames(1);
    EXPECT_TRUE(cover()->moving);
    seconds(3.1);
    ASSERT_EQ(cover()->position, Side::left);
    rt->input().keyTap("keypad6");
    frames(1);
    EXPECT_TRUE(cover()->moving);
    seconds(3.1);
    EXPECT_EQ(cover()->position, Side::right);
    expectRigAt(kRight);
}

TEST_F(CoverMovement, SlowGlideStopsWhereTheThreeSecondsEnd) {
    playWithSpeed(2);
    cover()->moveLeft();
    seconds(3.2);
    EXPECT_FALSE(cover()->moving);
    EXPECT_EQ(cover()->position, Side::left);
    // 2 m/s for 3 s of a 10 m way: 6 m covered (within one 1/60 s frame), the whole rig alike.
    const Vec3 eye = pos("/Rig/Cam");
    EXPECT_NEAR(eye.x, 4.0f, 2.0f / 60 + 1e-4);
    EXPECT_NEAR(distance(pos("/Rig/Body"), eye + kBodyBelowEye), 0, 1e-4);
    EXPECT_NEAR(distance(pos("/Rig/Cam/Weapons"), eye + kRifleFromEye), 0, 1e-4);
    frames(60);
    EXPECT_EQ(pos("/Rig/Cam"), eye);
}

TEST_F(CoverMovement, TheRifleStaysUnderTheEyeWhileThePlayerLooksAround) {
    // Turning during the walk swings the rifle with the camera; it must not be dragged to
    // where it hung when the walk began.
    playWithSpeed(2);
    cover()->moveLeft();
    frames(30);
    at("/Rig/Cam")->transform().localRotation = Quat::euler(0, 90, 0);
    seconds(3);
    const Transform& cam = at("/Rig/Cam")->transform();
    EXPECT_NEAR(distance(pos("/Rig/Cam/Weapons"), cam.TransformPoint(kRifleFromEye)), 0, 1e-4);
}

TEST_F(CoverMovement, PauseFreezesTheWalk) {
    playWithSpeed(2);
    cover()->moveLeft();
    frames(30);
    rt->time().setTimeScale(0, "test");
    const Vec3 held = pos("/Rig/Body");
    seconds(5);
    EXPECT_TRUE(cover()->moving);
    EXPECT_EQ(pos("/Rig/Body"), held);
    rt->time().setTimeScale(1, "test");
    seconds(2.6);
    EXPECT_FALSE(cover()->moving);
    EXPECT_EQ(cover()->position, Side::left);
}

TEST_F(CoverMovement, MissingStopsRefuseTheWalkWithAClearMessage) {
    playWithSpeed(1000);
    cover()->points.resize(1);
    cover()->moveLeft();
    EXPECT_FALSE(cover()->moving);
    EXPECT_TRUE(logged("points needs two stops, has 1"));
}

}  // namespace
}  // namespace scope::test
