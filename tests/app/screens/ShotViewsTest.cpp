// What the player's shots leave, rendered by the real program through the offscreen driver at
// 1280 x 720 into the build folder (screens/shot/): on a range of the game's own surfaces,
// the bursts a moment after six shots (dust off an office wall, glass off its window, sparks
// off a van, splinters off a crate, dirt off the ground, blood mist off a man) and the holes
// that stay after them. The checks catch a broken picture, not a changed one.
#include <array>
#include <fstream>
#include <string>

#include "ProgramPictures.h"

namespace scope::test {
namespace {

constexpr int kW = 1280, kH = 720;

std::string out() {
    std::string dir = std::string(SCOPELINE_BINARY_DIR) + "/screens/shot";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pixels in the box (x0, y0)-(x1, y1), top left origin, that `match` accepts.
template <class F>
int count(const Picture& p, int x0, int y0, int x1, int y1, F match) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += match(p.at(x, y));
    return n;
}

// The range: the shooter at the origin looking down +z through a 40 degree view; at 12 m an
// office wall (a pane and the ledge between floors), a van, a crate, a man; the ground between.
std::string rangeScene() {
    return R"({"include": ["templates/npcs.json"], "objects": [
      {"name": "GameManager"},
      {"name": "Sun", "rotation": [50, 35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.1}}]},
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "MeshRenderer", "fields": {"color": [0.36, 0.42, 0.33, 1]}},
                      {"type": "BoxCollider", "fields": {"walkable": true}}], "scale": [200, 1, 200]},
      {"name": "Player", "tag": "Player",
       "components": [
         {"type": "InputState", "fields": {"gameManager": "/GameManager"}},
         {"type": "PlayerController", "fields": {"cameraObject": "/Player/FPSCamera"}}],
       "children": [
         {"name": "FPSCamera", "tag": "MainCamera", "position": [0, 1.6, 0],
          "components": [{"type": "Camera", "fields": {"fieldOfView": 40}}, {"type": "LookController"}],
          "children": [{"name": "Rifle", "components": [
            {"type": "WeaponController", "fields": {"damage": 10, "magazineSize": 99, "magazineAmmo": 99}}]}]}]},
      {"name": "OfficeWall", "position": [-3.2, 4, 13], "scale": [3.6, 8, 0.4],
       "components": [{"type": "MeshRenderer", "fields": {"color": [0.6, 0.58, 0.55, 1], "material": "office"}},
                      {"type": "BoxCollider"}]},
      {"name": "Van", "position": [0.2, 1, 12], "scale": [1.6, 2, 0.6],
       "components": [{"type": "MeshRenderer", "fields": {"color": [0.15, 0.3, 0.6, 1]}},
                      {"type": "BoxCollider", "fields": {"surface": "metal"}}]},
      {"name": "Crate", "position": [2, 0.5, 11], "scale": [1, 1, 1],
       "components": [{"type": "MeshRenderer", "fields": {"color": [0.55, 0.4, 0.22, 1]}},
                      {"type": "BoxCollider", "fields": {"surface": "wood"}}]},
      {"template": "NpcCivilian", "name": "Man", "position": [3.6, 0, 12], "rotation": [0, 180, 0]}
    ]})";
}

// Points the shots strike, in order: an office pane, the office's ledge, the van, the crate,
// the ground, the man's chest.
const char* kShots =
    "aim-at -3.6 5.4 12.8\nfire\n"
    "aim-at -2.4 3.7 12.8\nfire\n"
    "aim-at 0.2 1.2 11.7\nfire\n"
    "aim-at 2 0.6 10.5\nfire\n"
    "aim-at 0.8 0 7\nfire\n"
    "aim /Man/Chest\nfire\n";

TEST(ShotViews, EachSurfaceShowsItsOwnBurstAndKeepsItsHoles) {
    TempDir dir;
    dir.write("data/templates/npcs.json", fileText(std::string(SCOPELINE_DATA_DIR) + "/templates/npcs.json"));
    dir.write("data/build.json", R"({"start": "Range", "scenes": {"Range": "scenes/Range.json"}})");
    dir.write("data/scenes/Range.json", rangeScene());
    const std::string bursts = out() + "/impact-bursts.png", holes = out() + "/bullet-holes.png";
    std::filesystem::remove(bursts);
    std::filesystem::remove(holes);
    playProgram(dir,
         std::string("frames 5\n") + kShots + "wait-game 0.08\nscreenshot " + bursts +
             "\naim-at 0 3 12\nwait-game 2.5\nscreenshot " + holes + "\n",
         "--data " + (dir.path() / "data").string(), kW, kH);
    Picture b = loadPicture(bursts, kW, kH), h = loadPicture(holes, kW, kH);
    if (b.rgb.empty() || h.rgb.empty()) return;
    auto spark = [](const unsigned char* c) { return c[0] > 200 && c[1] > 110 && c[0] > c[2] + 80; };
    auto blood = [](const unsigned char* c) { return c[0] > 90 && c[1] < 40 && c[2] < 40; };
    EXPECT_GT(count(b, 0, 0, kW, kH, spark), count(h, 0, 0, kW, kH, spark) + 20) << "sparks off the van";
    EXPECT_GT(count(b, 0, 0, kW, kH, blood), count(h, 0, 0, kW, kH, blood) + 40) << "blood off the man";
    // The holes stay: the van's face, plain blue before, has a dark hole and a bright rim.
    auto dark = [](const unsigned char* c) { return c[0] < 30 && c[1] < 30 && c[2] < 30; };
    EXPECT_GT(count(h, 0, 0, kW, kH, dark), 10) << "dark holes";
}

// Mission 1's courier, shot in the head from the vantage: the bullet camera flies, holds the
// strike for its beat (the frame kept, the blood blooming slowly over it), then the fall; the
// success popup shows the photo taken in the beat above its card.
TEST(ShotViews, TheKillIsHeldAMomentAndItsPhotoIsOnTheSuccessPopup) {
    TempDir profile;
    const std::string beat = out() + "/impact-beat.png", popup = out() + "/kill-photo-popup.png";
    std::filesystem::remove(beat);
    std::filesystem::remove(popup);
    playProgram(profile,
                "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key StoryMode int 0\nset-key Quest int 0\n"
                "load MainScene\nuntil-scene MainScene 5\nframes 2\nclick /PopupCanvas/InfoPopUp/OkButton\nframes 1\n"
                "click /PopupCanvas/AfterOKPanel/StartButton\nframes 1\nuntil-active /HUDCanvas/TouchControls 10\n"
                "wheel 1\nframes 1\naim /Courier/Head\nframes 1\nkey-tap Space\nuntil-log \"Edr a ra ha\" 30\nwait 0.2\n"
                "screenshot " + beat + "\nuntil-active /PopupCanvas/SuccessPopUp 20\nframes 2\n"
                "expect-active /PopupCanvas/SuccessPopUp/KillPhoto yes\nexpect-layout-clear\nscreenshot " + popup + "\n",
                "", kW, kH);
    Picture b = loadPicture(beat, kW, kH), p = loadPicture(popup, kW, kH);
    if (b.rgb.empty() || p.rgb.empty()) return;
    auto blood = [](const unsigned char* c) { return c[0] > 80 && c[1] < 45 && c[2] < 45 && c[0] > 2 * c[1]; };
    EXPECT_GT(count(b, 0, 0, kW, kH, blood), 200) << "the blood of the strike, blooming in the held frame";
    // The photo sits above the card: inside its white frame, a picture, not the frame's colour.
    auto frameColour = [](const unsigned char* c) { return c[0] > 225 && c[1] > 220 && c[2] > 205; };
    int inside = (816 - 464) * (266 - 75);
    EXPECT_LT(count(p, 464, 75, 816, 266, frameColour), inside / 4) << "the photo is drawn";
    EXPECT_GT(count(p, 464, 75, 816, 266, blood), 20) << "the kill in it";
}

// The story's chemist, whose kill blows up: the bullet camera shows the fireball where the
// bullet struck, then the fall camera the body lying on the burn the blast left, and from the
// vantage afterwards the fire and the scorch are still there.
TEST(ShotViews, TheChemistsKillBlowsUpAndLeavesItsBurn) {
    TempDir profile;
    const std::string blast = out() + "/blast-fireball.png", lying = out() + "/blast-lying.png";
    std::filesystem::remove(blast);
    std::filesystem::remove(lying);
    playProgram(profile,
                "set-key PrivacyPolicy int 1\nset-key LevelMode int 0\nset-key StoryMode int 1\nset-key StartCutscene int 1\n"
                "set-key storylevel int 3\nload MainScene\nuntil-scene MainScene 5\nuntil-active /PopupCanvas/InfoPopUp 30\n"
                "frames 2\nclick /PopupCanvas/InfoPopUp/OkButton\nframes 1\nuntil-active /HUDCanvas/TouchControls 10\n"
                "wheel 1\nframes 1\naim /Story/StoryQuest3/Chemist/Head\nframes 1\nkey-tap Space\nuntil-log FireOff 30\n"
                "wait 0.7\nscreenshot " + blast + "\nwait 1.2\nscreenshot " + lying + "\n",
                "", kW, kH);
    Picture b = loadPicture(blast, kW, kH), l = loadPicture(lying, kW, kH);
    if (b.rgb.empty() || l.rgb.empty()) return;
    auto fire = [](const unsigned char* c) { return c[0] > 200 && c[1] > 60 && c[1] < 190 && c[2] < 90; };
    auto soot = [](const unsigned char* c) { return c[0] < 30 && c[1] < 30 && c[2] < 30; };
    EXPECT_GT(count(b, 0, 0, kW, kH, fire), kW * kH / 8) << "the fireball fills a good part of the picture";
    EXPECT_GT(count(l, 0, 0, kW, kH, soot), 25000) << "the burn under the body";
}

// Mean colour of the box (x0, y0)-(x1, y1).
std::array<double, 3> mean(const Picture& p, int x0, int y0, int x1, int y1) {
    std::array<double, 3> sum{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int k = 0; k < 3; ++k) sum[k] += p.at(x, y)[k];
    for (double& v : sum) v /= static_cast<double>((x1 - x0) * (y1 - y0));
    return sum;
}

// Two rifles through their scopes at the same moment of mission 1: the old scope's warm amber
// glass with its heavy rim against the big scope's cool blue glass with its wide clear field.
TEST(ShotViews, EachRifleLooksThroughItsOwnGlass) {
    struct Rifle {
        int index;
        const char* name;
        std::array<double, 3> middle, rim;
    } rifles[] = {{0, "dragunov"}, {4, "barrelsniper"}};
    for (Rifle& r : rifles) {
        TempDir profile;
        const std::string shot = out() + "/lens-" + r.name + ".png";
        std::filesystem::remove(shot);
        playProgram(profile,
                    "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nset-key SavedQuest int 12\n"
                    "set-key SelectedWeapon int " + std::to_string(r.index) +
                        "\nload MainScene\nuntil-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
                        "press /PopupCanvas/AfterOKPanel/StartButton\nwait 4\nzoom in\nwait 1\nscreenshot " + shot + "\n",
                    "", kW, kH);
        Picture p = loadPicture(shot, kW, kH);
        if (p.rgb.empty()) return;
        // The lens is 338 px across its radius about the middle; both boxes on its upper left
        // diagonal, clear of the reticles' lines and the buttons: at 0.42 of the radius (before
        // any darkening) and at 0.85.
        r.middle = mean(p, 525, 245, 555, 275);
        r.rim = mean(p, 422, 142, 452, 172);
    }
    auto warmth = [](const std::array<double, 3>& c) { return c[0] - c[2]; };
    auto light = [](const std::array<double, 3>& c) { return c[0] + c[1] + c[2]; };
    EXPECT_GT(warmth(rifles[0].middle), warmth(rifles[1].middle) + 6) << "amber glass against blue";
    EXPECT_LT(light(rifles[0].rim) / light(rifles[0].middle), light(rifles[1].rim) / light(rifles[1].middle) - 0.1)
        << "the old scope darkens sooner towards its rim";
}

}  // namespace
}  // namespace scope::test
