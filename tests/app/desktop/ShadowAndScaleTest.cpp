// Where the sun's shadow map lies, how the 3D view's resolution follows the frame time and
// which part of it the scope's lens shows: maths and bookkeeping, no graphics context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/desktop/ResolutionScale.h"
#include "app/desktop/ScopeLens.h"
#include "app/desktop/ShadowFit.h"

namespace scope::test {
namespace {

const Vec3 kSun = Vec3{-0.32f, -0.77f, 0.56f}.normalized();
constexpr int kTexels = 1024;
const float kTan30 = std::tan(30 * kDegToRad);

// The place of a world point in the map's square, -1..1 across, and its depth -1..1.
Vec3 inMap(const ShadowFit& s, Vec3 p) {
    Vec4 c = s.viewProjection * Vec4{p.x, p.y, p.z, 1};
    return {c.x, c.y, c.z};
}

bool inside(Vec3 c) { return std::fabs(c.x) < 1 && std::fabs(c.y) < 1 && std::fabs(c.z) < 1; }

TEST(ShadowFit, CoversWhatTheCameraSeesAndWhatCastsOntoIt) {
    struct Case {
        const char* what;
        Vec3 eye, forward;
        float tanHalfFov;
        float atLeast;  // metres of half size
    };
    const Case cases[] = {
        {"a rooftop looking down the street", {0, 26, -60}, Vec3{0, -0.34f, 0.94f}, kTan30, 60},
        {"the scope zoomed on a crossing 90 m away", {0, 26, -60}, Vec3{0, -0.28f, 0.96f}, std::tan(5 * kDegToRad), 12},
        {"looking at the horizon", {0, 2, 0}, Vec3{0, 0, 1}, kTan30, 60},
    };
    for (const Case& c : cases) {
        ShadowFit s = ShadowFit::fit(kSun, c.eye, c.forward, c.tanHalfFov, 16.0f / 9.0f, kTexels);
        EXPECT_GE(s.halfSize, c.atLeast) << c.what;
        // Where the view meets the ground, and the top of a 40 m tower there, are in the map.
        Vec3 f = c.forward.normalized();
        float along = f.y < -0.02f ? c.eye.y / -f.y : 90;
        Vec3 ground = c.eye + f * along;
        ground.y = 0;
        EXPECT_TRUE(inside(inMap(s, ground))) << c.what;
        EXPECT_TRUE(inside(inMap(s, ground + Vec3{0, 40, 0}))) << c.what;
        // The tower's top is nearer the sun than its foot.
        EXPECT_LT(inMap(s, ground + Vec3{0, 40, 0}).z, inMap(s, ground).z) << c.what;
    }
}

TEST(ShadowFit, PanningMovesTheMapByWholeTexelsAndZoomingInSteps) {
    const Vec3 eye{0, 26, -60};
    ShadowFit first = ShadowFit::fit(kSun, eye, Vec3{0, -0.34f, 0.94f}, kTan30, 16.0f / 9.0f, kTexels);
    for (int i = 1; i < 40; ++i) {
        // The scope pans a little each frame: the square's size stays, and a fixed world
        // point lands on the same spot within a texel's grid, so shadow edges do not crawl.
        Vec3 f = Quat::euler({0, 0.05f * static_cast<float>(i), 0}) * Vec3{0, -0.34f, 0.94f};
        ShadowFit s = ShadowFit::fit(kSun, eye, f, kTan30, 16.0f / 9.0f, kTexels);
        ASSERT_EQ(s.halfSize, first.halfSize) << i;
        Vec3 a = inMap(first, {3, 0, 20}), b = inMap(s, {3, 0, 20});
        float texelsX = (b.x - a.x) * 0.5f * kTexels, texelsY = (b.y - a.y) * 0.5f * kTexels;
        EXPECT_NEAR(texelsX, std::round(texelsX), 1e-2) << i;
        EXPECT_NEAR(texelsY, std::round(texelsY), 1e-2) << i;
    }
    // Zooming the scope in halves the square in steps of two, never in between.
    float previous = first.halfSize;
    for (float fov = 60; fov >= 5; fov -= 1) {
        ShadowFit s = ShadowFit::fit(kSun, eye, Vec3{0, -0.34f, 0.94f}, std::tan(fov * 0.5f * kDegToRad), 16.0f / 9.0f, kTexels);
        EXPECT_EQ(std::exp2(std::round(std::log2(s.halfSize))), s.halfSize) << fov;
        EXPECT_LE(s.halfSize, previous) << fov;
        previous = s.halfSize;
    }
}

TEST(ScopeLens, TheDrawnSquareHoldsTheWholeLensAtEveryScale) {
    struct Case {
        int width, height;
    };
    const Case screens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {720, 1280}, {1000, 1000}, {641, 359}};
    const float scales[] = {1, 11.0f / 12, 5.0f / 6, 3.0f / 4, ResolutionScale::kLowest};
    for (const Case& c : screens) {
        ScopeLens lens = ScopeLens::of(c.width, c.height);
        // The mask shows the picture up to a pixel past the radius.
        float seen = ScopeLens::radius(c.width, c.height) + 1;
        for (float scale : scales) {
            int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(c.width) * scale)));
            int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(c.height) * scale)));
            ScopeLens::Rect r = lens.in(w, h);
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(scale));
            // The lens in this target's pixels, and the texel beside its edge that the upscale
            // blends in.
            float kx = static_cast<float>(w) / static_cast<float>(c.width);
            float ky = static_cast<float>(h) / static_cast<float>(c.height);
            float cx = 0.5f * static_cast<float>(w), cy = 0.5f * static_cast<float>(h);
            EXPECT_LE(static_cast<float>(r.x), std::max(0.0f, cx - seen * kx - 1));
            EXPECT_GE(static_cast<float>(r.x + r.width), std::min(static_cast<float>(w), cx + seen * kx + 1));
            EXPECT_LE(static_cast<float>(r.y), std::max(0.0f, cy - seen * ky - 1));
            EXPECT_GE(static_cast<float>(r.y + r.height), std::min(static_cast<float>(h), cy + seen * ky + 1));
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, w);
            EXPECT_LE(r.y + r.height, h);
        }
    }
    // On a wide screen the sides are left out: about half the pixels of 16:9.
    ScopeLens::Rect wide = ScopeLens::of(1280, 720).in(1280, 720);
    EXPECT_LT(static_cast<double>(wide.width) * wide.height, 0.56 * 1280 * 720);
}

TEST(ResolutionScale, DropsWhenFramesRunLateAndClimbsBackSlowly) {
    ResolutionScale r(1.0f / 60);
    for (int i = 0; i < 200; ++i) r.frame(1.0f / 100);
    EXPECT_EQ(r.scale(), 1) << "frames with room to spare keep full size";
    for (int i = 0; i < 2; ++i) r.frame(1.0f / 30);
    EXPECT_EQ(r.scale(), 1) << "two late frames are a hiccup";
    r.frame(1.0f / 30);
    EXPECT_LT(r.scale(), 1);
    for (int i = 0; i < 1000; ++i) r.frame(1.0f / 10);
    EXPECT_FLOAT_EQ(r.scale(), ResolutionScale::kLowest) << "never below two thirds";
    r.frame(5);  // a load or a stall says nothing about drawing
    r.frame(std::nanf(""));
    EXPECT_FLOAT_EQ(r.scale(), ResolutionScale::kLowest);
    // Fast frames again: held for a while after the last drop, then one step per run.
    int frames = 0;
    while (r.scale() < 1 && frames < 100000) {
        r.frame(1.0f / 120);
        ++frames;
    }
    EXPECT_EQ(r.scale(), 1);
    EXPECT_GT(frames, 300);

    ResolutionScale fixed;
    fixed.fix(0.5f);
    EXPECT_FLOAT_EQ(fixed.scale(), ResolutionScale::kLowest);
    for (int i = 0; i < 100; ++i) fixed.frame(1);
    EXPECT_FLOAT_EQ(fixed.scale(), ResolutionScale::kLowest) << "a fixed scale stays";
}

}  // namespace
}  // namespace scope::test
