// Cosmetic behaviours: the swipe-turned model, the orbiting object, the billboard and the
// shining crate.
#include <gtest/gtest.h>

#include "platform/media/MeshRenderer.h"
#include "world/CrateMaterialShine.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

void expectSameRotation(Quat a, Quat b) {
    // q and -q are the same rotation.
    const float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // For unit quaternions this is the cosine of half the angle between the two rotations, so 1
    // means no difference and the tolerance of 1e-5 lets through about half a degree.
    EXPECT_NEAR(d, 1.0f, 1e-5) << "rotations differ";
}

struct SwipeCase {
    std::string label;
    json flags;
    std::vector<Touch> touches;
    Vec3 expectTurn;  // degrees about the own axes, on top of the spin
    // gtest finds this by argument type and prints a failing case with it.
    friend void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.label << " flags " << c.flags.dump(); }
};

// The drag also has 3 pixels of vertical movement that no expected turn contains, so a model
// reacting to it would fail.
Touch touch(TouchPhase phase, float dx, int finger = 0) { return Touch{finger, {100, 100}, {dx, 3}, phase}; }

class Swipe : public WorldFixture, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipe, OneMovingFingerTurnsTheModelOneDegreePerPixel) {
    const SwipeCase& c = GetParam();
    json fields = c.flags;
    fields["rotation"] = vec({0, 2, 0});
    play(json::array({object("Model", {}, json::array({component("RotateCharacter", fields)}))}), {}, 1);
    Transform& t = at("/Model")->transform();
    const Quat before = t.localRotation;
    for (const Touch& tc : c.touches) rt->input().addTouch(tc);
    frames(1);
    // The spin comes first and the swipe is applied about the axes it leaves behind. Rotations do
    // not commute, so for the x and z cases the order of these products is part of what is
    // checked.
    Quat expect = before * Quat::euler({0, 2, 0});
    if (c.expectTurn != Vec3{}) expect = expect * Quat::euler(c.expectTurn);
    expectSameRotation(t.localRotation, expect);
}

// With several flags set, x is taken before negX and negX before z; with none the turn is about y.
// The label becomes part of the gtest name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Swipe,
    ::testing::Values(SwipeCase{"NoTouch", json::object(), {}, {}},
                      SwipeCase{"TwoFingers", json::object(), {touch(TouchPhase::Moved, 30), touch(TouchPhase::Moved, 30, 1)}, {}},
                      SwipeCase{"HeldStill", json::object(), {touch(TouchPhase::Stationary, 30)}, {}},
                      SwipeCase{"NoFlagTurnsAboutY", json::object(), {touch(TouchPhase::Moved, 30)}, {0, 30, 0}},
                      SwipeCase{"XWinsOverZ", json{{"x", true}, {"z", true}}, {touch(TouchPhase::Moved, 30)}, {30, 0, 0}},
                      SwipeCase{"XWinsOverNegX", json{{"x", true}, {"negX", true}}, {touch(TouchPhase::Moved, 30)}, {30, 0, 0}},
                      SwipeCase{"NegXWinsOverZ", json{{"negX", true}, {"z", true}}, {touch(TouchPhase::Moved, 30)}, {-30, 0, 0}},
                      SwipeCase{"Z", json{{"z", true}}, {touch(TouchPhase::Moved, -20)}, {0, 0, -20}}),
    [](const auto& info) { return info.param.label; });

class Orbit : public WorldFixture {
protected:
    void playOrbit(json fields) {
        play(json::array({object("Centre", {0, 0, 0}),
                          object("Moon", {10, 0, 0}, json::array({component("RotateAroundTarget", fields)}))}),
             {}, 0);
    }
};

TEST_F(Orbit, WithoutTargetNothingMoves) {
    playOrbit(json::object());
    frames(60);
    EXPECT_EQ(pos("/Moon"), (Vec3{10, 0, 0}));
    EXPECT_EQ(at("/Moon")->transform().rotation(), Quat{});
}

TEST_F(Orbit, DefaultSpeedCompletesAnOrbitIn72SecondsFacingTheTarget) {
    playOrbit({{"target", "/Centre"}});
    seconds(18);  // a quarter orbit at 5 degrees per second
    Vec3 p = pos("/Moon");
    EXPECT_NEAR(distance(p, {}), 10, 1e-2);
    EXPECT_NEAR(p.z, -10, 0.05);  // +90 degrees about up takes +x to -z
    // Facing the centre.
    const Vec3 facing = at("/Moon")->transform().forward();
    EXPECT_GT(dot(facing, (Vec3{} - p).normalized()), 0.999f);
    // Another 54 s at 5 degrees per second add 270 degrees to the first 90, which closes the
    // circle at the start, (10, 0, 0).
    seconds(54);
    p = pos("/Moon");
    EXPECT_NEAR(p.x, 10, 0.05);
    EXPECT_NEAR(p.z, 0, 0.1);
}

TEST_F(Orbit, StopsWhileTheGameIsPaused) {
    playOrbit({{"target", "/Centre"}, {"speed", 90}});
    frames(10);
    rt->time().setTimeScale(0, "test");
    // Read after the time scale is set and before another frame runs, so it is the last position
    // of the moving orbit and can be compared exactly.
    const Vec3 held = pos("/Moon");
    frames(60);
    EXPECT_EQ(pos("/Moon"), held);
}

TEST_F(WorldFixture, BillboardFacesTheMainCameraUpsideDown) {
    json cam = object("Cam", {5, 3, -8}, json::array({component("Camera")}));
    cam["tag"] = "MainCamera";
    play(json::array({cam, object("Sprite", {1, 1, 1}, json::array({component("BillBoard")}))}));
    const Transform& t = at("/Sprite")->transform();
    const Vec3 toCam = ((Vec3{5, 3, -8}) - Vec3{1, 1, 1}).normalized();
    EXPECT_GT(dot(t.forward(), toCam), 0.9999f);
    EXPECT_LT(t.up().y, 0.0f);              // pointing downward
    EXPECT_NEAR(dot(t.up(), toCam), 0, 1e-4);
    EXPECT_NEAR(t.right().y, 0, 1e-4);      // no tilt beyond the half roll
    // It follows the camera.
    place("/Cam", {-6, 1, 1});
    frames(1);
    // From the sprite at (1, 1, 1) the camera is now 7 units away straight along -x.
    EXPECT_GT(dot(t.forward(), (Vec3{-1, 0, 0})), 0.9999f);
}

TEST_F(WorldFixture, CrateGlowIsWrittenEveryFrame) {
    play(json::array({object("Crate", {}, json::array({component("MeshRenderer"), component("CrateMaterialShine")})),
                      object("Bare", {}, json::array({component("CrateMaterialShine")}))}));
    auto* r = comp<MeshRenderer>("/Crate");
    EXPECT_FLOAT_EQ(r->GetFloat("_Emission"), CrateMaterialShine::kEmission);
    // Overwriting the value by hand tells a write made each frame from one made only at the start,
    // which would leave 0 here.
    r->SetFloat("_Emission", 0);
    frames(1);
    EXPECT_FLOAT_EQ(r->emission, 6.0f);
    EXPECT_EQ(comp<CrateMaterialShine>("/Bare")->meshRenderer.get(), nullptr);  // no renderer: nothing to do
}

}  // namespace
}  // namespace scope::test
