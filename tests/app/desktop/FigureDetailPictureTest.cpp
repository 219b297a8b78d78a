// A person small on screen is drawn as a coarse body of a few boxes. It must stand where the
// full figure stands: drawn at a quarter of the size, the coarse body's outline covers
// the same pixels as the full figure's outline scaled down.
#include <gtest/gtest.h>

#include <string>

#include "DesktopTestSupport.h"

namespace scope::test {
namespace {

// The wall behind the person, glowing magenta, which no part of a person is.
bool wall(const unsigned char* p) { return p[1] < 40 && p[0] > 120 && p[2] > 120; }

// One person `hold`ing a stance 8 m in front of a camera, before a magenta wall.
Picture drawPerson(const std::string& hold, int width, int height) {
    return drawScene(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -8], "components": [
        {"type": "Camera", "fields": {"background": [1, 0, 1, 1], "farClip": 100}}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
      {"name": "Wall", "position": [0, 0, 6], "scale": [40, 40, 1], "components": [
        {"type": "MeshRenderer", "fields": {"color": [1, 0, 1, 1], "emission": 1}}]},
      {"name": "Person", "rotation": [0, 150, 0], "components": [{"type": "PersonFigure", "fields": {
        "hold": ")" + hold + R"(", "jacket": [0.2, 0.6, 0.3, 1], "hat": "cap", "bag": "briefcase"}}]}]})",
                     width, height, 2);
}

TEST(FigureDetail, TheCoarseBodyCoversWhatTheFullFigureCovers) {
    // 1280 x 720: the person is about 140 pixels tall, drawn in full; at 320 x 180, 35
    // pixels, drawn coarse.
    useOffscreenDrivers();
    for (const char* hold : {"idle", "terrified", "cower", "dead"}) {
        Picture full = drawPerson(hold, 1280, 720), coarse = drawPerson(hold, 320, 180);
        ASSERT_EQ(coarse.width, 320) << hold;
        ASSERT_EQ(full.width, 1280) << hold;
        int both = 0, either = 0, coarsePixels = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                // The full picture's 4 x 4 block counts as the person where half of it is.
                int covered = full.count(x * 4, y * 4, x * 4 + 4, y * 4 + 4, [](const unsigned char* p) { return !wall(p); });
                bool inFull = covered >= 8, inCoarse = !wall(coarse.at(x, y));
                both += inFull && inCoarse;
                either += inFull || inCoarse;
                coarsePixels += inCoarse;
            }
        EXPECT_GT(coarsePixels, 60) << hold;
        // Outlines of shapes a few pixels across differ at every edge: the same body in the
        // same place shares over four fifths; limbs shifted by half their length, two thirds.
        EXPECT_GT(static_cast<double>(both) / std::max(either, 1), 0.75) << hold << ": " << both << " of " << either;
    }
}

}  // namespace
}  // namespace scope::test
