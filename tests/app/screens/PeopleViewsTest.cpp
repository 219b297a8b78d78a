// People, the rifle and the shot as a player sees them, rendered by the real program through
// the offscreen driver at 1280 x 720 into the build folder (screens/people/): a crowd with the
// grey-jacketed courier among varied passers-by, cowering and terrified people, a seated one;
// the scope drifting with the breath (two moments a second apart); the muzzle flash of a shot
// from the hip; three rifles at the hip, working the bolt and through their scopes; and three
// moments of the bullet camera (the approach, the impact, the fall).
// The checks catch a broken picture, not a changed one.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramPictures.h"

namespace scope::test {
namespace {

constexpr int kW = 1280, kH = 720;

std::string out() {
    std::string dir = std::string(SCOPELINE_BINARY_DIR) + "/screens/people";
    std::filesystem::create_directories(dir);
    return dir;
}

// Plays `script` with the real program; `extra` flags after it.
void play(TempDir& profile, const std::string& script, const std::string& extra = "") {
    playProgram(profile, script, extra, kW, kH);
}

Picture load(const std::string& png) { return loadPicture(png, kW, kH); }

// Pixels in the box (x0, y0)-(x1, y1) within `tolerance` of `rgb` on every channel.
int near(const Picture& p, int x0, int y0, int x1, int y1, const int (&rgb)[3], int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = p.at(x, y);
            n += std::abs(c[0] - rgb[0]) <= tolerance && std::abs(c[1] - rgb[1]) <= tolerance &&
                 std::abs(c[2] - rgb[2]) <= tolerance;
        }
    return n;
}

// Mean absolute difference of two pictures over the box, per channel value.
double difference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// A plaza of the game's own NPC templates under a noon sun, seen from 30 m through a 20
// degree view (the scope's mask drawn over it): civilians standing about and walking a loop,
// two cowering, one terrified, one seated, and the courier of the first mission in his grey
// jacket walking at the front.
std::string crowdScene() {
    std::string o;
    auto add = [&](const std::string& s) { o += (o.empty() ? "" : ",\n") + s; };
    add(R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -30], "rotation": [9, 0, 0],
            "components": [{"type": "Camera", "fields": {"fieldOfView": 20}}]})");
    add(R"({"name": "GameManager"})");
    add(R"({"name": "Sun", "rotation": [50, 35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.1}}]})");
    add(R"({"name": "Ground", "scale": [6, 1, 6], "components": [{"type": "BoxCollider", "fields": {"size": [10, 0.01, 10]}},
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.62, 0.6, 0.56, 1], "material": "paving"}}]})");
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(i) * 1.5708f;
        add("{\"name\": \"Loop" + std::to_string(i) + "\", \"position\": [" + std::to_string(3.5f * std::cos(a)) + ", 0, " +
            std::to_string(4 + 3.5f * std::sin(a)) + "]}");
    }
    const char* loop = R"("waypoints": ["/Loop0", "/Loop1", "/Loop2", "/Loop3"], "loop": true, "moveOnStart": true)";
    for (int i = 0; i < 20; ++i) {
        float x = static_cast<float>(i % 5) * 1.9f - 3.8f + (i / 5 % 2) * 0.7f, z = static_cast<float>(i / 5) * 2.4f;
        std::string extra;
        if (i % 4 == 1) extra = R"(, "components": [{"type": "PathMover", "fields": {)" + std::string(loop) + R"(, "speed": 1.3}}])";
        if (i == 7 || i == 12) extra = R"(, "set": {":PersonFigure.hold": "cower"})";
        if (i == 18) extra = R"(, "set": {":PersonFigure.hold": "terrified"})";
        if (i == 3) extra = R"(, "set": {":PersonFigure.hold": "sit"})";
        add("{\"template\": \"NpcCivilian\", \"name\": \"Civilian\", \"position\": [" + std::to_string(x) + ", 0, " +
            std::to_string(z) + "], \"rotation\": [0, " + std::to_string(150 + i * 37 % 90) + ", 0]" + extra + "}");
    }
    add(R"({"template": "NpcEnemyReplaced", "name": "Courier", "position": [0.8, 0, -1.5], "rotation": [0, 200, 0],
            "set": {":PersonFigure.jacket": [0.55, 0.56, 0.58, 1], ":PersonFigure.trousers": [0.12, 0.13, 0.18, 1]},
            "components": [{"type": "PathMover", "fields": {)" + std::string(loop) + R"(, "speed": 1.4}}]})");
    return R"({"include": ["templates/npcs.json"], "objects": [)" + o + "]}";
}

TEST(PeopleViews, ACrowdWithTheDescribedTargetAmongIt) {
    TempDir dir;
    std::ifstream npcs(std::string(SCOPELINE_DATA_DIR) + "/templates/npcs.json");
    ASSERT_TRUE(npcs);
    dir.write("data/templates/npcs.json", std::string((std::istreambuf_iterator<char>(npcs)), std::istreambuf_iterator<char>()));
    dir.write("data/build.json", R"({"start": "Plaza", "scenes": {"Plaza": "scenes/Plaza.json"}})");
    dir.write("data/scenes/Plaza.json", crowdScene());
    const std::string png = out() + "/crowd.png";
    std::filesystem::remove(png);
    play(dir, "wait-game 2.3\nscreenshot " + png + "\n", "--data " + (dir.path() / "data").string());
    Picture p = load(png);
    if (p.rgb.empty()) return;
    // The grey jacket, lit or in shade, shows; the crowd's varied clothes give many colours.
    const int grey[3] = {150, 152, 156};
    EXPECT_GT(near(p, 0, 0, kW, kH, grey, 45), 200) << "the courier's grey jacket";
}

TEST(PeopleViews, TheScopeDriftsAndTheRifleFlashes) {
    TempDir profile;
    const std::string dir = out();
    for (const char* f : {"/muzzle-flash.png", "/scope-sway-1.png", "/scope-sway-2.png"}) std::filesystem::remove(dir + f);
    play(profile,
         "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nset-key SavedQuest int 12\n"
         "load MainScene\nuntil-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
         "press /PopupCanvas/AfterOKPanel/StartButton\nwait 4\naim-at -60 30 -40\nframes 2\nfire\nframes 1\n"
         "screenshot " + dir + "/muzzle-flash.png\nwait 1\nzoom in\nwait 1\naim /Courier/Chest\nwait 1\n"
         "screenshot " + dir + "/scope-sway-1.png\nwait 1\nscreenshot " + dir + "/scope-sway-2.png\n",
         "--sway");
    Picture flash = load(dir + "/muzzle-flash.png");
    Picture a = load(dir + "/scope-sway-1.png"), b = load(dir + "/scope-sway-2.png");
    if (flash.rgb.empty() || a.rgb.empty() || b.rgb.empty()) return;
    const int fire[3] = {255, 240, 170};
    EXPECT_GT(near(flash, 0, 0, kW, kH, fire, 40), 150) << "a bright flash at the muzzle";
    // Inside the lens, a second apart, the view has moved.
    EXPECT_GT(difference(a, b, 520, 240, 760, 480), 1.0);
}

// Mean brightness of the pixels within `r0`..`r1` pixels of the screen's middle.
double ringBrightness(const Picture& p, double r0, double r1) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            double r = std::hypot(x - p.width / 2.0, y - p.height / 2.0);
            if (r < r0 || r >= r1) continue;
            const unsigned char* c = p.at(x, y);
            sum += 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
            ++n;
        }
    return n ? sum / n : 0;
}

TEST(PeopleViews, EachRifleLooksLikeItselfAtTheHipAndThroughItsScope) {
    TempDir profile;
    const std::string dir = out();
    // A semi-automatic rifle (the chevron reticle), a bolt-action one with a bipod (duplex) and
    // the suppressed one (a ring about a red dot): at the hip, 0.45 s after a shot (a bolt
    // drawn back), and through the scope.
    const std::pair<int, const char*> rifles[] = {{0, "dragunov"}, {2, "utr"}, {5, "vss"}};
    std::string script = "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nset-key SavedQuest int 12\n";
    for (auto [index, name] : rifles) {
        const std::string base = dir + "/rifle-" + name;
        for (const char* f : {"-hip.png", "-bolt.png", "-scope.png"}) std::filesystem::remove(base + f);
        script += "set-key SelectedWeapon int " + std::to_string(index) +
                  "\nload MainScene\nuntil-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
                  "press /PopupCanvas/AfterOKPanel/StartButton\nwait 4\naim-at -60 30 -40\nframes 2\n"
                  "screenshot " + base + "-hip.png\nfire\nwait 0.45\nscreenshot " + base + "-bolt.png\n"
                  "wait 1\nzoom in\nwait 1\nscreenshot " + base + "-scope.png\n";
    }
    play(profile, script);
    std::vector<Picture> hips;
    for (auto [index, name] : rifles) {
        SCOPED_TRACE(name);
        const std::string base = dir + "/rifle-" + name;
        Picture hip = load(base + "-hip.png"), bolt = load(base + "-bolt.png"), scoped = load(base + "-scope.png");
        if (hip.rgb.empty() || bolt.rgb.empty() || scoped.rgb.empty()) return;
        // The lens: the vignette darkens its outer third, the mask is black beyond it.
        const double r = 0.47 * kH;
        EXPECT_GT(ringBrightness(scoped, 0, 0.4 * r), ringBrightness(scoped, 0.9 * r, 0.97 * r) + 15) << "the vignette";
        const int black[3] = {0, 0, 0};
        EXPECT_GT(near(scoped, 240, 260, 280, 460, black, 6), 40 * 200 * 95 / 100) << "the mask left of the lens";
        hips.push_back(hip);
    }
    // Where the rifle lies, lower right of the view, the three differ from one another.
    for (size_t a = 0; a < hips.size(); ++a)
        for (size_t b = a + 1; b < hips.size(); ++b)
            EXPECT_GT(difference(hips[a], hips[b], 640, 400, 900, 720), 8.0) << rifles[a].second << " and " << rifles[b].second;
}

TEST(PeopleViews, TheBulletCameraFollowsTheShotToTheFall) {
    TempDir profile;
    const std::string dir = out();
    for (const char* f : {"/bullet-approach.png", "/bullet-impact.png", "/bullet-fall-start.png", "/bullet-fall.png", "/bullet-fall-lying.png"}) std::filesystem::remove(dir + f);
    play(profile,
         "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key StoryMode int 0\nset-key Quest int 2\n"
         "load MainScene\nuntil-scene MainScene 5\nframes 2\nclick /PopupCanvas/InfoPopUp/OkButton\nframes 1\n"
         "click /PopupCanvas/AfterOKPanel/StartButton\nframes 1\nuntil-active /HUDCanvas/TouchControls 10\n"
         "wheel 1\nframes 1\naim /Accountant/Head\nframes 1\nkey-tap Space\nframes 15\n"
         "screenshot " + dir + "/bullet-approach.png\nwait 2.5\n"
         "screenshot " + dir + "/bullet-impact.png\nuntil-log FireOff 30\nwait 0.6\n"
         "screenshot " + dir + "/bullet-fall-start.png\nwait 0.45\n"
         "screenshot " + dir + "/bullet-fall.png\nwait 0.75\n"
         "screenshot " + dir + "/bullet-fall-lying.png\n");
    for (const char* f : {"/bullet-approach.png", "/bullet-impact.png", "/bullet-fall-start.png", "/bullet-fall.png", "/bullet-fall-lying.png"}) {
        Picture p = load(dir + f);
        if (p.rgb.empty()) continue;
        // Not the scope's black mask: the bullet camera's open view.
        const int black[3] = {0, 0, 0};
        EXPECT_LT(near(p, 0, 0, kW, kH, black, 8), kW * kH / 4) << f;
    }
}

}  // namespace
}  // namespace scope::test
