// The sun, its shadow and the surface patterns, drawn through the offscreen driver and read
// back: a building's sunlit and shaded walls differ, its shadow darkens the ground beside it,
// a patterned wall shows its windows, a marker is a small arrow whatever its mesh, and a lamp
// lights the ground at night.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DesktopTestSupport.h"
#include "app/desktop/DesktopApp.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

constexpr int kW = 480, kH = 270;

// A camera 60 m south of a 12 m block, looking north and a little down; the sun low in the
// east (light travelling west and north), so the block's east wall is lit, its south wall
// half lit and its shadow falls west over the ground to the camera's left.
std::string scene(const std::string& extra) {
    return R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 14, -60], "rotation": [12, 0, 0],
       "components": [{"type": "Camera", "fields": {"farClip": 800}}]},
      {"name": "Sun", "rotation": [30, -70, 0], "components": [{"type": "Light", "fields": {"fogDensity": 0}}]},
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [300, 1, 300],
       "components": [{"type": "MeshRenderer", "fields": {"color": [0.6, 0.6, 0.6, 1], "castShadows": false}}]})" +
           extra + "]}";
}

Picture draw(const std::string& sceneJson) { return drawScene(sceneJson, kW, kH); }

float luma(const unsigned char* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

// Mean brightness over [x0, x1) x [y0, y1), y from the bottom.
float mean(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) sum += luma(p.at(x, y));
    return n ? static_cast<float>(sum / n) : 0;
}

class LightPictureTest : public ::testing::Test {
protected:
    void SetUp() override { useOffscreenDrivers(); }
};

TEST_F(LightPictureTest, TheSunLightsOneSideShadesTheOtherAndCastsAShadow) {
    const std::string block = R"(,{"name": "Block", "position": [0, 6, 0], "scale": [12, 12, 12], "rotation": [0, 45, 0],
      "components": [{"type": "MeshRenderer", "fields": {"color": [0.7, 0.7, 0.7, 1]}}]})";
    Picture with = draw(scene(block));
    Picture without = draw(scene(""));
    ASSERT_EQ(with.width, kW);
    // Turned 45 degrees, the block shows two walls either side of its middle: the south-east
    // one (right) faces the sun, the south-west one (left) does not.
    float lit = mean(with, 245, 130, 265, 160), shaded = mean(with, 212, 130, 232, 160);
    EXPECT_GT(lit, shaded + 25) << "lit " << lit << ", shaded " << shaded;
    // The shadow lies on the ground left of the block: darker there than without the block,
    // and the open ground on the right as bright as without it.
    float shadow = mean(with, 160, 130, 200, 138), bare = mean(without, 160, 130, 200, 138);
    EXPECT_LT(shadow, bare - 20) << "shadow " << shadow << ", bare ground " << bare;
    EXPECT_NEAR(mean(with, 330, 80, 380, 95), mean(without, 330, 80, 380, 95), 3) << "lit ground stays lit";
}

TEST_F(LightPictureTest, PatternedWallsShowTheirWindowsAndPlainOnesDoNot) {
    auto wall = [](const char* material) {
        return std::string(R"(,{"name": "Wall", "position": [0, 15, -20], "scale": [60, 30, 2],
          "components": [{"type": "MeshRenderer", "fields": {"color": [0.7, 0.6, 0.5, 1], "material": ")") +
               material + R"("}}]})";
    };
    // The spread of brightness over the wall's middle: windows and ledges make it wide.
    auto spread = [](const Picture& p) {
        float lo = 255, hi = 0;
        for (int y = 120; y < 200; ++y)
            for (int x = 160; x < 320; ++x) {
                lo = std::min(lo, luma(p.at(x, y)));
                hi = std::max(hi, luma(p.at(x, y)));
            }
        return hi - lo;
    };
    EXPECT_LT(spread(draw(scene(wall("")))), 12) << "a plain wall";
    for (const char* m : {"residential", "office"}) EXPECT_GT(spread(draw(scene(wall(m)))), 40) << m;
}

TEST_F(LightPictureTest, AMarkerIsASmallArrowOfItsColourWhateverItsMesh) {
    const std::string marker = R"(,{"name": "Arrow", "position": [0, 3, 0], "scale": [5, 20, 5],
      "components": [{"type": "MeshRenderer", "fields": {"mesh": "capsule", "color": [1, 0.1, 0.1, 1], "material": "marker"}}]})";
    Picture p = draw(scene(marker));
    int red = p.count(0, 0, kW, kH, [](const unsigned char* c) { return c[0] > 200 && c[1] < 80 && c[2] < 80; });
    // About 26 pixels tall at a 720-pixel height: at 270 pixels it is drawn at that size.
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 600) << "a capsule 20 m tall would fill much more";
}

// A street lamp's pool of light: at night it brightens the ground around its place, in its
// colour and fading to its rim; by day nothing is drawn.
TEST_F(LightPictureTest, ALampPoolLightsTheGroundAtNightOnly) {
    auto street = [](float night, bool pool) {
        std::string s = R"({"objects": [
          {"name": "Cam", "tag": "MainCamera", "position": [0, 14, -60], "rotation": [12, 0, 0],
           "components": [{"type": "Camera", "fields": {"farClip": 800}}]},
          {"name": "Sun", "rotation": [40, -70, 0], "components": [{"type": "Light", "fields": {"fogDensity": 0,
            "intensity": 0.5, "night": )" + std::to_string(night) + R"(}}]},
          {"name": "Ground", "position": [0, -0.5, 0], "scale": [300, 1, 300],
           "components": [{"type": "MeshRenderer", "fields": {"color": [0.3, 0.3, 0.3, 1], "castShadows": false}}]})";
        if (pool)
            s += R"(,{"name": "Pool", "position": [0, 0.05, -36], "scale": [16, 0.01, 16],
              "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0.7, 0.4, 1], "material": "lamplight", "emission": 1}}]})";
        return s + "]}";
    };
    struct Case {
        float night;
        float gain;  // brightness the pool adds at its middle, at least (0: none at all)
    } cases[] = {{1, 25}, {0, 0}};
    for (const Case& c : cases) {
        Picture lit = draw(street(c.night, true)), dark = draw(street(c.night, false));
        // The pool's middle is 24 m ahead of the camera, below the middle of the picture; the
        // bottom corners are ground beyond its rim.
        float middle = mean(lit, 220, 30, 260, 50) - mean(dark, 220, 30, 260, 50);
        float corner = mean(lit, 0, 0, 30, 15) - mean(dark, 0, 0, 30, 15);
        if (c.gain > 0) {
            EXPECT_GT(middle, c.gain) << "night " << c.night;
            // In the lamp's warm colour: red gains more than blue.
            const unsigned char *on = lit.at(240, 40), *off = dark.at(240, 40);
            EXPECT_GT(on[0] - off[0], on[2] - off[2] + 10) << "the lamp's warm colour";
        } else {
            EXPECT_NEAR(middle, 0, 1) << "by day";
        }
        EXPECT_NEAR(corner, 0, 1) << "beyond the rim, night " << c.night;
    }
}

}  // namespace
}  // namespace scope::test
