// The city as a player meets it, rendered from the shipped data by the real program through
// the offscreen driver at 1280 x 720: the vantage point and the scope of every level-mode
// mission and the opening of every story chapter. The pictures stay in the build folder
// (screens/city/) to look at; the checks catch a broken picture, not a changed one.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <cmath>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace scope::test {
namespace {

constexpr int kW = 1280, kH = 720;

struct View {
    std::string name;
    std::string script;
    bool scoped = false;
    bool story = false;
};

std::string levelScript(int quest, bool scoped) {
    std::string s = "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int " + std::to_string(quest) +
                    "\nset-key SavedQuest int 12\nload MainScene\nuntil-scene MainScene\nframes 5\n"
                    "press /PopupCanvas/InfoPopUp/OkButton\nwait 3\npress /PopupCanvas/AfterOKPanel/StartButton\nwait 4\n";
    if (scoped) s += "zoom in\nwait 1\n";
    return s;
}

std::string storyScript(int chapter) {
    return "set-key PrivacyPolicy int 1\nset-key LevelMode int 0\nset-key StoryMode int 1\nset-key StartCutscene int 1\n"
           "set-key storylevel int " + std::to_string(chapter) + "\nload MainScene\nuntil-scene MainScene\nwait 2\n";
}

std::vector<View> views() {
    std::vector<View> v;
    for (int q = 0; q < 12; ++q) {
        v.push_back({"mission" + std::to_string(q + 1) + "-vantage", levelScript(q, false)});
        v.push_back({"mission" + std::to_string(q + 1) + "-scope", levelScript(q, true), true});
    }
    for (int c = 0; c < 5; ++c) v.push_back({"chapter" + std::to_string(c + 1) + "-opening", storyScript(c), false, true});
    return v;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {  // y from the top
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
    float luma(int x, int y) const {
        const unsigned char* p = at(x, y);
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    }
};

// The sky by day and at dusk is bluer than it is red and bright; at night dark and blue.
bool skyLike(const unsigned char* p) { return p[2] > p[0] + 6 && (p[2] > 140 || (p[2] < 90 && p[0] < 60)); }

// The part of the picture the HUD leaves free: the middle, below the top bar.
constexpr int kX0 = 280, kX1 = 1000, kY0 = 110, kY1 = 620, kHorizonBand = 400;

// Share of 8 x 8 blocks of the scene (not the sky) above row `y1` whose pixels are all one
// flat colour: a city of untextured boxes is mostly such blocks, while the shipped views
// have at most about half (the haze of dusk flattens the far towers). The upper part of the
// picture holds the buildings; the foreground is often a road, plain asphalt.
double flatShare(const Picture& p, int y1) {
    int flat = 0, scene = 0;
    for (int by = kY0; by + 8 <= y1; by += 8)
        for (int bx = kX0; bx + 8 <= kX1; bx += 8) {
            if (skyLike(p.at(bx + 4, by + 4))) continue;
            float lo = 1e9f, hi = -1e9f;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    lo = std::min(lo, p.luma(x, y));
                    hi = std::max(hi, p.luma(x, y));
                }
            ++scene;
            if (hi - lo < 2.5f) ++flat;
        }
    return scene ? static_cast<double>(flat) / scene : 0;
}

// Where the sky ends in each column (the first non-sky pixel below sky, from the top), and
// how much that line goes up and down: a skyline of towers, not a flat edge. -1 when too few
// columns show sky to tell.
double horizonRoughness(const Picture& p) {
    std::vector<int> tops;
    for (int x = kX0; x < kX1; x += 4) {
        int y = kY0;
        if (!skyLike(p.at(x, y))) continue;
        while (y < kY1 && skyLike(p.at(x, y))) ++y;
        // A run of a few pixels is a dark pane of glass high on a tower, not sky.
        if (y < kY1 && y - kY0 >= 6) tops.push_back(y);
    }
    if (tops.size() < 40) return -1;
    double mean = 0;
    for (int t : tops) mean += t;
    mean /= static_cast<double>(tops.size());
    double var = 0;
    for (int t : tops) var += (t - mean) * (t - mean);
    return std::sqrt(var / static_cast<double>(tops.size()));
}

void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

class CityViews : public ::testing::TestWithParam<View> {};

TEST_P(CityViews, RenderAsACityWithASkyline) {
    const View& v = GetParam();
    const std::string out = std::string(SCOPELINE_BINARY_DIR) + "/screens/city";
    std::filesystem::create_directories(out);
    TempDir profile;
    auto script = profile.write("script.txt", v.script);
    std::string png = out + "/" + v.name + ".png";
    std::filesystem::remove(png);
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 " +
                      std::string(SCOPELINE_BINARY_DIR) + "/scopeline --profile " + profile.path().string() +
                      " --script " + script.string() + " --screenshot " + png + " --frames 3 --size " +
                      std::to_string(kW) + "x" + std::to_string(kH) + " > " + (profile.path() / "out.txt").string() +
                      " 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0)
        << v.name << ": the program failed (status " << st << "); it printed:\n"
        << [&] {
               std::ifstream in(profile.path() / "out.txt");
               return std::string(std::istreambuf_iterator<char>(in), {});
           }();
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &n, 3);
    ASSERT_TRUE(data) << "no picture at " << png;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    ASSERT_EQ(p.width, kW);
    ASSERT_EQ(p.height, kH);
    if (v.scoped) return;  // through the lens most of the picture is the mask; the city is checked unscoped
    EXPECT_LT(flatShare(p, kHorizonBand), 0.65) << v.name << ": most of the city is flat untextured colour";
    double rough = horizonRoughness(p);
    if (rough >= 0) EXPECT_GT(rough, 2.0) << v.name << ": the horizon is an empty straight line";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CityViews, ::testing::ValuesIn(views()),
                         [](const ::testing::TestParamInfo<View>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace scope::test
