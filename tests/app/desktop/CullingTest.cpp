// Leaving meshes out before they reach the driver: the view volume test and the occlusion
// grid. Both may keep what does not show; neither may ever drop what does, so most cases
// here are boxes that must be kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/desktop/Frustum.h"
#include "app/desktop/OcclusionBuffer.h"

namespace scope::test {
namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kNear = 0.5f, kFar = 100;
const Vec3 kUnit{0.5f, 0.5f, 0.5f};  // half extent of the 1 m box

// A camera `at` looking along +z with a 60-degree view at 16:9.
Mat4 viewProjection(Vec3 at = {}) {
    return Mat4::perspective(60, static_cast<float>(kW) / kH, kNear, kFar) * Mat4::view(at, Quat::identity());
}

Mat4 box(Vec3 position, Vec3 scale = {1, 1, 1}, Vec3 euler = {}) { return Mat4::trs(position, Quat::euler(euler), scale); }

TEST(Frustum, KeepsWhatReachesIntoTheViewAndDropsWhatIsWhollyOutside) {
    struct Case {
        const char* what;
        Mat4 model;
        bool mayShow;
    };
    const Case cases[] = {
        {"ahead", box({0, 0, 10}), true},
        {"behind the camera", box({0, 0, -10}), false},
        {"far off to the right", box({50, 0, 10}), false},
        {"far above", box({0, 40, 10}), false},
        {"past the far plane", box({0, 0, 150}), false},
        {"between the camera and the near plane", box({0, 0, 0.2f}, {0.1f, 0.1f, 0.1f}), false},
        // The left edge of the view is at x = -10.3 at 10 m: this one spans -14 .. -10.
        {"straddling the left edge", box({-12, 0, 10}, {4, 4, 4}), true},
        // Centred far outside, but turned so its 60 m length reaches back into the view.
        {"long, turned into the view", box({-30, 0, 10}, {1, 1, 60}, {0, 90, 0}), true},
        {"mirrored by a negative scale", box({0, 0, 10}, {-2, 1, 1}), true},
        {"flat, the ground under the camera", box({0, -2, 0}, {100, 0, 100}), true},
        {"wrapped round the camera", box({0, 0, 0}, {10, 10, 10}), true},
    };
    Frustum f = Frustum::fromViewProjection(viewProjection());
    for (const Case& c : cases) EXPECT_EQ(f.mayShow(c.model, kUnit), c.mayShow) << c.what;
}

class OcclusionBufferTest : public ::testing::Test {
protected:
    void SetUp() override { grid.begin(viewProjection(), kW, kH, kNear, kFar, 4); }

    // The cell holding pixel (x, y), counted from the bottom left.
    bool coveredAt(float x, float y) const { return grid.covered(static_cast<int>(x) / 4, static_cast<int>(y) / 4); }

    OcclusionBuffer grid;
    // A wall 8 m x 8 m, 1 m thick, 10 m ahead: on screen it spans 4 / 9.5 of the view's
    // half-width tangent each side of the middle.
    const Mat4 wall = box({0, 0, 10}, {8, 8, 1});
};

TEST_F(OcclusionBufferTest, ASolidBoxHidesOnlyWhatIsWhollyBehindIt) {
    EXPECT_TRUE(grid.admit(wall, kUnit, true));
    struct Case {
        const char* what;
        Mat4 model;
        bool mayShow;
    };
    const Case cases[] = {
        {"wholly behind", box({0, 0, 20}, {2, 2, 2}), false},
        {"behind and far beyond", box({1, -1, 80}, {3, 3, 3}), false},
        {"behind, but its edge peeks past the wall's side", box({8, 0, 20}, {2, 2, 2}), true},
        {"in front of the wall", box({0, 0, 5}), true},
        // Its nearest face is nearer than the wall's back face: the grid only hides what lies
        // beyond an occluder's farthest corner.
        {"overlapping the wall's depth", box({0, 0, 10.6f}, {1, 1, 0.4f}), true},
        {"round the camera", box({0, 0, 0}, {4, 4, 4}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.admit(c.model, kUnit, false), c.mayShow) << c.what;
    EXPECT_EQ(grid.stats().hidden, 2);
    EXPECT_EQ(grid.stats().occluders, 1);
}

TEST_F(OcclusionBufferTest, OnlyCellsWhollyInsideAnOutlineCountAsCovered) {
    grid.admit(wall, kUnit, true);
    // The wall's right side on screen is its near face's edge, 4 m at 9.5 m.
    float tanX = std::tan(30 * kDegToRad) * kW / kH;
    float edge = (4 / 9.5f / tanX + 1) * kW / 2;
    ASSERT_NE(std::fmod(edge, 4.0f), 0.0f) << "the edge should run through a cell";
    EXPECT_TRUE(coveredAt(kW / 2, kH / 2));
    EXPECT_TRUE(coveredAt(edge - 4, kH / 2));
    EXPECT_FALSE(coveredAt(edge, kH / 2)) << "the cell the edge runs through";
    EXPECT_FALSE(coveredAt(edge + 4, kH / 2));
    EXPECT_FALSE(coveredAt(5, 5));
}

TEST_F(OcclusionBufferTest, WhatCannotBeJudgedHidesNothingAndIsKept) {
    struct Case {
        const char* what;
        Mat4 model;
        bool solid;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"see-through", wall, false},
        {"round the camera", box({0, 0, 0}, {30, 30, 30}), true},
        // Its back is cut off by the far plane: the open back shows what is behind.
        {"cut by the far plane", box({0, 0, 99}, {80, 80, 3}), true},
        {"a nan in its transform", box({0, 0, nan}, {8, 8, 1}), true},
    };
    for (const Case& c : cases) {
        grid.begin(viewProjection(), kW, kH, kNear, kFar, 4);
        EXPECT_TRUE(grid.admit(c.model, kUnit, c.solid)) << c.what;
        EXPECT_FALSE(coveredAt(kW / 2, kH / 2)) << c.what;
        EXPECT_TRUE(grid.admit(box({0, 0, 60}), kUnit, false)) << c.what;
    }
}

TEST_F(OcclusionBufferTest, OffScreenBoxesAreDroppedAndFarOnesHideNothingOfNearerOnes) {
    EXPECT_FALSE(grid.admit(box({60, 0, 10}), kUnit, true)) << "wholly right of the screen";
    // Nearest first is only for hiding more: a far box first, then a nearer one over it.
    EXPECT_TRUE(grid.admit(box({0, 0, 50}, {10, 10, 1}), kUnit, true));
    EXPECT_TRUE(grid.admit(box({0, 0, 20}), kUnit, true));
}

TEST_F(OcclusionBufferTest, AGroundRunningUnderTheCameraHidesWhatIsBelowIt) {
    // The camera 2 m above a ground that runs from 50 m behind it to 60 m ahead: its near
    // corners are behind the camera, so only the part past the near plane counts.
    grid.begin(viewProjection({0, 2, 0}), kW, kH, kNear, kFar, 4);
    Vec3 flat{0.5f, 0, 0.5f};
    EXPECT_TRUE(grid.admit(box({0, 0, 5}, {110, 1, 110}), flat, true));
    EXPECT_TRUE(coveredAt(kW / 2, 4)) << "the bottom of the screen shows the ground";
    EXPECT_FALSE(coveredAt(kW / 2, kH - 4)) << "the top shows the sky";
    EXPECT_FALSE(coveredAt(kW / 2, kH / 2 - 3)) << "just under the horizon is past the ground's far edge";
    EXPECT_FALSE(grid.admit(box({0, -3, 70}), kUnit, false)) << "a box under the ground, past its far edge";
    EXPECT_TRUE(grid.admit(box({0, -3, 50}), kUnit, false)) << "a box under the ground, nearer than its far edge";
    EXPECT_TRUE(grid.admit(box({0, 1, 20}), kUnit, false)) << "a box standing on it";
    // Seen from below, the caller does not offer it as an occluder at all (it is not drawn);
    // a ground with both corners in front hides the same way.
    grid.begin(viewProjection({0, 2, 0}), kW, kH, kNear, kFar, 4);
    EXPECT_TRUE(grid.admit(box({0, 0, 35}, {110, 1, 50}), flat, true));
    EXPECT_FALSE(grid.admit(box({0, -3, 70}), kUnit, false));
}

}  // namespace
}  // namespace scope::test
