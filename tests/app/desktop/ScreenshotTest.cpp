// The screenshot path end to end: the desktop program draws the test yard (boxes, a camera, a
// light, a canvas with a label, a banner, a radial timer, a slider and a button) through the
// offscreen driver and writes PNGs under the build folder, which are read back and checked.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "DesktopTestSupport.h"
#include "app/desktop/DesktopApp.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

std::filesystem::path screensDir() { return std::filesystem::path(SCOPELINE_BINARY_DIR) / "tests/app/desktop/screens"; }

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override { useOffscreenDrivers(); }

    int runGame(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data", desktopTestData().string(), "--profile", profile.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        CommandLine cl;
        std::string error;
        EXPECT_TRUE(cl.parse(args, error)) << error;
        return runDesktopGame(cl);
    }

    TempDir profile;
};

// The label's rectangle in pixels (bottom-left origin), worked out from the scene's numbers:
// top centre, 20 reference pixels down, 720 x 90, on a 1280 x 720 reference scaled by the
// smaller of the two ratios.
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect labelRect(int w, int h) {
    float s = std::min(w / 1280.0f, h / 720.0f);
    float refW = w / s, refH = h / s;
    float x = refW / 2 - 360, y = refH - 20 - 90;
    return {static_cast<int>(std::ceil(x * s)), static_cast<int>(std::ceil(y * s)), static_cast<int>((x + 720) * s),
            static_cast<int>((y + 90) * s)};
}
PixelRect bannerRect(int w, int h) {
    float s = std::min(w / 1280.0f, h / 720.0f);
    float refH = h / s;
    float x = 20, y = refH / 2 - 100;
    return {static_cast<int>(std::ceil(x * s)) + 1, static_cast<int>(std::ceil(y * s)) + 1,
            static_cast<int>((x + 160) * s) - 1, static_cast<int>((y + 200) * s) - 1};
}

bool magenta(const unsigned char* p) { return p[0] > 230 && p[1] < 30 && p[2] > 230; }
bool red(const unsigned char* p) { return p[0] > 90 && p[0] > 3 * p[1] && p[0] > 3 * p[2]; }
bool blue(const unsigned char* p) { return p[2] > 90 && p[2] > 2 * p[0] && p[2] > 2 * p[1]; }

TEST_F(ScreenshotTest, DrawsSceneAndUiAtTheAskedSize) {
    struct Case {
        int w, h;
    };
    // Landscape at the reference size, a small one, and portrait (the canvas fits the width).
    for (Case c : {Case{1280, 720}, Case{640, 360}, Case{480, 800}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto file = screensDir() / ("yard_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
        std::filesystem::remove(file);
        ASSERT_EQ(runGame({"--screenshot", file.string(), "--frames", "4", "--size",
                           std::to_string(c.w) + "x" + std::to_string(c.h)}),
                  0);
        Picture pic;
        ASSERT_TRUE(pic.read(file)) << file;
        EXPECT_EQ(pic.width, c.w);
        EXPECT_EQ(pic.height, c.h);

        std::set<unsigned> colours;
        for (size_t i = 0; i + 2 < pic.rgb.size(); i += 3)
            colours.insert(unsigned(pic.rgb[i]) << 16 | unsigned(pic.rgb[i + 1]) << 8 | pic.rgb[i + 2]);
        EXPECT_GT(colours.size(), 500u) << "a lit scene with sky, fog and text has many shades";

        // The label: white glyphs on its dark panel, so both are inside its rectangle.
        PixelRect l = labelRect(c.w, c.h);
        int area = (l.x1 - l.x0) * (l.y1 - l.y0);
        int white = pic.count(l.x0, l.y0, l.x1, l.y1, [](auto p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
        int dark = pic.count(l.x0, l.y0, l.x1, l.y1, [](auto p) { return p[0] < 40 && p[1] < 40 && p[2] < 50; });
        EXPECT_GT(white, area / 100) << "text pixels in the label";
        EXPECT_LT(white, area / 2);
        EXPECT_GT(dark, area / 3) << "the label's panel";
        // Just below the label is the 3D view, not the panel.
        EXPECT_LT(pic.count(l.x0, l.y0 - 12, l.x1, l.y0 - 4, [](auto p) { return p[0] < 40 && p[1] < 40 && p[2] < 50; }),
                  (l.x1 - l.x0) * 8 / 10);

        PixelRect b = bannerRect(c.w, c.h);
        EXPECT_EQ(pic.count(b.x0, b.y0, b.x1, b.y1, magenta), (b.x1 - b.x0) * (b.y1 - b.y0)) << "the banner";

        // Left-handed world: the red box at x = -3 shows left of the middle, the blue one
        // at x = +3 right of it.
        int mid = c.w / 2;
        int redLeft = pic.count(0, 0, mid, c.h, red), redRight = pic.count(mid, 0, c.w, c.h, red);
        int blueLeft = pic.count(0, 0, mid, c.h, blue), blueRight = pic.count(mid, 0, c.w, c.h, blue);
        EXPECT_GT(redLeft, 20 * std::max(redRight, 1) / 10);
        EXPECT_GT(redLeft, c.w * c.h / 400);
        EXPECT_GT(blueRight, 20 * std::max(blueLeft, 1) / 10);
        EXPECT_GT(blueRight, c.w * c.h / 400);
    }
}

TEST_F(ScreenshotTest, ScriptRunsBeforeTheScreenshot) {
    auto file = screensDir() / "yard_after_script.png";
    std::filesystem::remove(file);
    ASSERT_EQ(runGame({"--script", (desktopTestData() / "hide_banner.script").string(), "--screenshot", file.string(),
                       "--frames", "2", "--size", "640x360"}),
              0);
    Picture pic;
    ASSERT_TRUE(pic.read(file));
    PixelRect b = bannerRect(640, 360);
    EXPECT_EQ(pic.count(b.x0, b.y0, b.x1, b.y1, magenta), 0) << "the script's button press hid the banner";
}

TEST_F(ScreenshotTest, InteractiveLoopRunsOnAVisibleWindowUntilMaxFrames) {
    EXPECT_EQ(runGame({"--max-frames", "8", "--size", "400x300"}), 0);
}

TEST_F(ScreenshotTest, BadRunsFailWithAnExitCodeAndNoFile) {
    TempDir scratch;
    auto script = scratch.write("bad.script", "frames 1\nno-such-command 3\n");
    auto file = screensDir() / "never.png";
    std::filesystem::remove(file);
    EXPECT_EQ(runGame({"--script", script.string(), "--screenshot", file.string(), "--size", "320x200"}), 2);
    EXPECT_FALSE(std::filesystem::exists(file));
    // A folder that cannot be made: the run says so and fails.
    EXPECT_NE(runGame({"--screenshot", "/proc/no-such-dir/x.png", "--size", "320x200"}), 0);
    // A data folder without the start scene.
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(cl.parse({"--data", scratch.path().string(), "--profile", profile.path().string(), "--screenshot",
                          file.string(), "--size", "320x200"},
                         error));
    EXPECT_EQ(runDesktopGame(cl), 2);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace scope::test
