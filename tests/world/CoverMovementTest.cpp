// Cover movement between the two stops: requests by touch button and keypad key, the 3 s
// glide on game time, its speed limit and the pause.
#include <gtest/gtest.h>

#include "world/ConfinedMovement.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

using Side = ConfinedMovement::Position;
const Vec3 kRight{10, 0, 0}, kLeft{0, 0, 0};
const char* const kParts[] = {"/Cam", "/Body", "/Weapons", "/MainCam"};

class CoverMovement : public WorldFixture {
protected:
    // The rig's four parts start at the right stop with their own offsets.
    void playWithSpeed(float speed) {
        play(json::array({object("RightStop", kRight), object("LeftStop", kLeft),
                          object("Cam", kRight + Vec3{0, 1.6f, 0}), object("Body", kRight + Vec3{0, 0.9f, 0}),
                          object("Weapons", kRight + Vec3{0.25f, 1.3f, 0.5f}), object("MainCam", kRight + Vec3{0, 1.6f, 0}),
                          object("Rig", {}, json::array({component("PlayerRig", {{"fpsCameraObject", "/Cam"},
                                                                                {"playerObject", "/Body"},
                                                                                {"weaponsObject", "/Weapons"},
                                                                                {"mainCameraObject", "/MainCam"}})})),
                          object("Cover", {}, json::array({component("ConfinedMovement",
                                                                    {{"playerComponent", "/Rig"},
                                                                     {"points", {"/RightStop", "/LeftStop"}},
                                                                     {"speed", speed}})}))}));
    }
    ConfinedMovement* cover() { return comp<ConfinedMovement>("/Cover"); }
    void expectAllAt(Vec3 p) {
        for (const char* part : kParts) EXPECT_EQ(pos(part), p) << part;
    }
};

TEST_F(CoverMovement, StartsAtTheRightAndTakesTheRigParts) {
    playWithSpeed(1000);
    EXPECT_EQ(cover()->position, Side::right);
    EXPECT_EQ(cover()->fpsCam.get(), at("/Cam"));
    EXPECT_EQ(cover()->fpsPlayer.get(), at("/Body"));
    EXPECT_EQ(cover()->fpsWeapons.get(), at("/Weapons"));
    EXPECT_EQ(cover()->mainCam.get(), at("/MainCam"));
    // Already at the right: "Right" does nothing.
    rt->input().setTouchButton("Right", true);
    frames(5);
    EXPECT_FALSE(cover()->moving);
    EXPECT_EQ(pos("/Body"), (kRight + Vec3{0, 0.9f, 0}));
}

TEST_F(CoverMovement, HoldingLeftMakesOneWalkAndLaterRequestsWait) {
    playWithSpeed(1000);
    rt->input().setTouchButton("Left", true);
    frames(1);
    EXPECT_TRUE(cover()->moving);
    EXPECT_EQ(cover()->position, Side::right);  // changes at the end of the walk
    // A fast glide arrives at once; the parts stand together on the stop.
    expectAllAt(kLeft);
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
    expectAllAt(kRight);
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
    expectAllAt(kRight);
}

TEST_F(CoverMovement, SlowGlideStopsWhereTheThreeSecondsEnd) {
    playWithSpeed(2);
    place("/Body", kRight);
    cover()->moveLeft();
    seconds(3.2);
    EXPECT_FALSE(cover()->moving);
    EXPECT_EQ(cover()->position, Side::left);
    // 2 m/s for 3 s of a 10 m way: 6 m covered (within one 1/60 s frame).
    EXPECT_NEAR(pos("/Body").x, 4.0f, 2.0f / 60 + 1e-4);
    const Vec3 halted = pos("/Body");
    frames(60);
    EXPECT_EQ(pos("/Body"), halted);
}

TEST_F(CoverMovement, PauseFreezesTheWalk) {
    playWithSpeed(2);
    cover()->moveLeft();
    frames(30);
    rt->time().setTimeScale(0, "test");
    const Vec3 held = pos("/Body");
    seconds(5);
    EXPECT_TRUE(cover()->moving);
    EXPECT_EQ(pos("/Body"), held);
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
