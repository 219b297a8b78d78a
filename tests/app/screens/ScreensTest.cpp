// Each screen of the game, rendered from the shipped data by the real program through the
// offscreen driver: the picture must have the asked size, be far from blank, and show text.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/wait.h>

#include <set>
#include <vector>

#include "support/TempDir.h"

namespace scope::test {
namespace {

// The name is used twice: it becomes the picture's file name, and the mask check compares it with
// "scope" and "vantage-point". Renaming either of those entries in the table alone would silently
// drop its check.
struct Screen {
    const char* name;
    const char* script;  // played before the picture is taken
};

// From an empty profile, as a new player meets each screen.
const Screen kScreens[] = {
    {"consent", "frames 5\n"},
    {"main-menu", "set-key PrivacyPolicy int 1\nset-key FirstTime int 0\nset-key OnBoardM int 1\nload MainMenu\n"
                  "until-scene MainMenu\nwait 8\n"},
    {"armoury", "set-key PrivacyPolicy int 1\nset-key OnBoardIn int 1\nload InAppPurchase\nuntil-scene InAppPurchase\nwait 1\n"},
    {"level-select", "set-key PrivacyPolicy int 1\nset-key SavedQuest int 3\nload VirirLevelScene\nuntil-scene VirirLevelScene\nwait 1\n"},
    {"loading", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nload Loading\nframes 1\n"},
    {"mission-statement", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
                          "until-scene MainScene\nframes 5\n"},
    {"briefing", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
                 "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"},
    {"vantage-point", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
                      "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
                      "press /PopupCanvas/AfterOKPanel/StartButton\nwait 4\n"},
    {"scope", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
              "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
              "press /PopupCanvas/AfterOKPanel/StartButton\nwait 4\nzoom in\nwait 1\n"},
    {"pause", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
              "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
              "press /PopupCanvas/AfterOKPanel/StartButton\nwait 2\npress /HUDCanvas/PauseButton\nframes 2\n"},
    {"settings", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
                 "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
                 "press /PopupCanvas/AfterOKPanel/StartButton\nwait 2\npress /HUDCanvas/PauseButton\nframes 2\n"
                 "press /PopupCanvas/PausePopUp/SettingsButton\nframes 2\n"},
    {"mission-failed", "set-key PrivacyPolicy int 1\nset-key LevelMode int 1\nset-key Quest int 0\nload MainScene\n"
                       "until-scene MainScene\nframes 5\npress /PopupCanvas/InfoPopUp/OkButton\nwait 3\n"
                       "press /PopupCanvas/AfterOKPanel/StartButton\nwait 2\n"
                       "set-field /GameManager LevelManager.timeLeft 0.5\nwait 3\n"},
};

// Pixels are packed three bytes each, row after row from the top, so pixel (x, y) starts at (y *
// width + x) * 3. Until a read succeeds rgb is empty, and the two whole-picture counts then give
// 0.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool read(const std::string& file) {
        int n = 0;
        // The last argument makes the loader deliver three channels whatever the file holds; n
        // receives the file's own channel count and is not used.
        unsigned char* p = stbi_load(file.c_str(), &width, &height, &n, 3);
        if (!p) return false;
        // The loader's buffer is copied and then released, so the vector is the sole owner. The
        // cast makes the whole product size_t arithmetic.
        rgb.assign(p, p + static_cast<size_t>(width) * height * 3);
        stbi_image_free(p);
        return true;
    }
    size_t distinctColours() const {
        // Each pixel is packed into one integer as red, green, blue, so equal colours collapse
        // into one entry: (255, 128, 0) becomes 0xFF8000.
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            seen.insert(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        return seen.size();
    }
    // Near-white pixels: the game's labels are white on dark panels.
    // Near-black pixels in [x0, x1) x [y0, y1), rows counted from the top.
    size_t darkPixels(int x0, int y0, int x1, int y1) const {
        size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // There is no bounds check, so the rectangle must lie inside the picture. At 960
                // wide, the corner (195, 250) is byte (250 * 960 + 195) * 3 = 720585.
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                // All three channels must be low, so a dark but tinted pixel such as (10, 10, 40)
                // is not counted.
                if (p[0] < 20 && p[1] < 20 && p[2] < 20) ++n;
            }
        return n;
    }
    size_t textPixels() const {
        size_t n = 0;
        // Requiring every channel above 225 leaves out bright but coloured pixels: pure yellow
        // (255, 255, 0) fails on blue.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (rgb[i] > 225 && rgb[i + 1] > 225 && rgb[i + 2] > 225) ++n;
        return n;
    }
};

// One test walks the whole table. A failed run or an unreadable picture stops it there, leaving
// the later screens untried, while a wrong size or count is recorded and the loop goes on.
TEST(Screens, EveryScreenRendersWithTextAtTheAskedSize) {
    const std::string out = std::string(SCOPELINE_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(out);
    for (const Screen& s : kScreens) {
        // Declared inside the loop, so keys set by one screen's script cannot reach the next.
        TempDir profile;
        auto script = profile.write("script.txt", s.script);
        std::string png = out + "/" + s.name + ".png";
        // A picture left by an earlier run would otherwise pass for this one's if the program
        // wrote nothing. Removing a file that does not exist is no error.
        std::filesystem::remove(png);
        // The SDL variables let the program run with no display or sound device. Its output goes
        // to a file in the profile, keeping the test log readable.
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 " +
                          std::string(SCOPELINE_BINARY_DIR) + "/scopeline --profile " + profile.path().string() +
                          " --script " + script.string() + " --screenshot " + png +
                          " --frames 3 --size 960x540 > " + (profile.path() / "out.txt").string() + " 2>&1";
        // The result is a wait status, not an exit code, so WIFEXITED has to hold before
        // WEXITSTATUS means anything.
        int st = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << s.name << ": the program failed";
        Picture p;
        ASSERT_TRUE(p.read(png)) << s.name << ": no picture at " << png;
        EXPECT_EQ(p.width, 960) << s.name;
        EXPECT_EQ(p.height, 540) << s.name;
        EXPECT_GT(p.distinctColours(), 200u) << s.name << ": looks blank";
        EXPECT_GT(p.textPixels(), 150u) << s.name << ": no label text to be seen";
        // Beside the lens, left of the centre: dark through the scope, the city otherwise.
        size_t dark = p.darkPixels(195, 250, 225, 290);
        // The rectangle is 30 by 40, or 1200 pixels: the scope needs at least 1101 dark ones, the
        // vantage point at most 99. The name is wrapped in std::string because == on two char
        // pointers would compare addresses.
        if (std::string(s.name) == "scope")
            EXPECT_GT(dark, 1100u) << "the scope's mask is missing";
        else if (std::string(s.name) == "vantage-point")
            EXPECT_LT(dark, 100u) << "the view from the vantage point is masked";
    }
}

}  // namespace
}  // namespace scope::test
