// Meshes left out before drawing, and the sky drawn only where meshes left the screen open,
// must not change the picture: scenes drawn through the offscreen driver and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "app/desktop/DesktopApp.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

constexpr int kW = 320, kH = 180;

using Objects = std::vector<std::string>;  // scene objects, each a JSON object

// A camera whose background (the colour the frame is cleared to) is pure magenta, which the
// sky gradient never reaches when the camera looks no higher than 60 degrees: a magenta
// pixel is one nothing drew. And a sun with grey fog.
Objects camera(const std::string& position, const std::string& rotation) {
    std::string cam = R"({"name": "Cam", "tag": "MainCamera", "position": )";
    cam += position;
    cam += R"(, "rotation": )";
    cam += rotation;
    cam += R"(, "components": [{"type": "Camera", "fields": {"background": [1, 0, 1, 1], "farClip": 400}}]})";
    return {cam, R"({"name": "Sun", "rotation": [50, 30, 0],
                     "components": [{"type": "Light", "fields": {"fogColor": [0.5, 0.5, 0.5, 1]}}]})"};
}

std::string mesh(const std::string& kind, const std::string& position, const std::string& scale, const std::string& color) {
    std::string m = R"({"name": "M", "position": )";
    m += position;
    m += R"(, "scale": )";
    m += scale;
    m += R"(, "components": [{"type": "MeshRenderer", "fields": {"mesh": ")";
    m += kind;
    m += R"(", "color": )";
    m += color;
    m += "}}]}";
    return m;
}

Objects operator+(Objects a, const Objects& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A grid of towers on a ground that runs under the camera.
Objects city() {
    Objects s = {mesh("plane", "[0, 0, 0]", "[30, 1, 30]", "[0.3, 0.35, 0.3, 1]")};
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z) {
            int h = 4 + (x * 7 + z * 3) % 20;
            char position[64], scale[32];
            std::snprintf(position, sizeof position, "[%d, %g, %d]", x * 12 - 42, h / 2.0, z * 12 - 20);
            std::snprintf(scale, sizeof scale, "[8, %d, 8]", h);
            s.push_back(mesh("box", position, scale, "[0.6, 0.6, 0.6, 1]"));
        }
    return s;
}

class CullingPictureTest : public ::testing::Test {
protected:
    void SetUp() override { useOffscreenDrivers(); }

    // Draws a scene of `objects` and reads the picture back.
    Picture draw(const Objects& objects) {
        std::string scene = "{\"objects\": [";
        for (size_t i = 0; i < objects.size(); ++i) {
            if (i) scene += ",\n";
            scene += objects[i];
        }
        scene += "]}";
        return drawScene(scene, kW, kH);
    }
};

bool magenta(const unsigned char* p) { return p[0] > 250 && p[1] < 5 && p[2] > 250; }
bool red(const unsigned char* p) { return p[0] > 90 && p[0] > 3 * p[1] && p[0] > 3 * p[2]; }

TEST_F(CullingPictureTest, EveryPixelIsDrawnByAMeshOrTheSky) {
    struct Case {
        const char* what;
        Objects objects;
    };
    // A plane turned over by a negative scale is drawn from below only.
    const std::string upturned = mesh("plane", "[0, 0, 0]", "[10, -1, 10]", "[0.3, 0.6, 0.3, 1]");
    const std::string quad = mesh("quad", "[0, 0, 10]", "[4, 4, 1]", "[0.3, 0.6, 0.3, 1]");
    const Case cases[] = {
        {"a city from a hillside", camera("[0, 25, -60]", "[15, 0, 0]") + city()},
        {"a city at street level, looking along a street", camera("[-36, 2, -40]", "[0, 0, 0]") + city()},
        {"inside a box",
         camera("[0, 2, 0]", "[10, 20, 0]") + Objects{mesh("box", "[0, 2, 0]", "[6, 6, 6]", "[0.6, 0.6, 0.6, 1]")}},
        {"above an upturned plane", camera("[0, 5, -20]", "[20, 0, 0]") + Objects{upturned}},
        {"under an upturned plane", camera("[0, -5, -20]", "[-20, 0, 0]") + Objects{upturned}},
        {"a quad facing the camera", camera("[0, 0, 5]", "[0, 0, 0]") + Objects{quad}},
        {"a quad seen from behind", camera("[0, 0, 15]", "[0, 180, 0]") + Objects{quad}},
    };
    for (const Case& c : cases) {
        Picture pic = draw(c.objects);
        ASSERT_EQ(pic.width, kW) << c.what;
        EXPECT_EQ(pic.count(0, 0, kW, kH, magenta), 0) << c.what;
    }
}

TEST_F(CullingPictureTest, BoxesHiddenBehindAWallChangeNothingAndOnesPeekingPastItShow) {
    const Objects scene = camera("[0, 2, -10]", "[0, 0, 0]") +
                          Objects{mesh("plane", "[0, 0, 0]", "[10, 1, 10]", "[0.3, 0.35, 0.3, 1]"),
                                  mesh("box", "[0, 2, 0]", "[8, 4, 1]", "[0.6, 0.6, 0.6, 1]")};
    auto redBox = [](const std::string& position, const std::string& scale) {
        return Objects{mesh("box", position, scale, "[0.9, 0.1, 0.1, 1]")};
    };
    Picture without = draw(scene);
    Picture hidden = draw(scene + redBox("[0, 2, 6]", "[1, 1, 1]") + redBox("[1, 1.5, 20]", "[2, 2, 2]"));
    EXPECT_EQ(hidden.rgb, without.rgb) << "boxes wholly behind the wall";
    EXPECT_EQ(without.count(0, 0, kW, kH, red), 0);
    Picture peeking = draw(scene + redBox("[7, 2, 6]", "[2, 2, 2]"));
    EXPECT_GT(peeking.count(0, 0, kW, kH, red), 20) << "a box whose side shows past the wall's";
}

}  // namespace
}  // namespace scope::test
