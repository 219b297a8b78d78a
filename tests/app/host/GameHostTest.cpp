// The host on a real profile folder: settings persist across launches, a store that cannot
// be read is moved aside while the game still starts, and what the store has to say reaches
// the debug log when it happens.
#include <gtest/gtest.h>

#include <fstream>

#include "app/host/GameHost.h"
#include "support/StoreFaults.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

struct HostFolders {
    TempDir data, profile;
    HostFolders() {
        data.write("build.json", R"({"start": "Start", "scenes": {"Start": "scenes/Start.json"}})");
        data.write("scenes/Start.json", R"({"objects": [{"name": "Root"}]})");
    }
    HostOptions options() const {
        HostOptions o;
        o.dataDir = data.path();
        o.profileDir = profile.path();
        return o;
    }
};

TEST(GameHostBoot, SettingsWrittenInAFrameSurviveTheNextLaunch) {
    HostFolders f;
    {
        GameHost host(f.options());
        std::string err;
        ASSERT_TRUE(host.boot("", err)) << err;
        host.runtime().settings().SetInt("TotalScore", 450);
        host.frame(1.0f / 60);
    }
    GameHost again(f.options());
    std::string err;
    ASSERT_TRUE(again.boot("", err)) << err;
    EXPECT_EQ(again.runtime().settings().GetInt("TotalScore"), 450);
    EXPECT_EQ(again.runtime().activeScene(), "Start");
}

TEST(GameHostBoot, AnUnreadableStoreIsMovedAsideAndTheGameStarts) {
    HostFolders f;
    const std::string garbage(5000, '\x7f');
    std::ofstream(f.profile.path() / "settings.db", std::ios::binary) << garbage;
    GameHost host(f.options());
    std::string err;
    ASSERT_TRUE(host.boot("", err)) << err;
    EXPECT_FALSE(host.runtime().settings().HasKey("PrivacyPolicy")) << "an empty store: first launch again";
    bool logged = false;
    for (auto& l : host.runtime().log().lines()) logged |= l.find("settings.db") != std::string::npos;
    EXPECT_TRUE(logged);
    int movedFiles = 0;
    for (auto& e : std::filesystem::directory_iterator(f.profile.path())) {
        if (e.path().filename().string().find("settings.db.corrupt") == 0) {
            ++movedFiles;
            std::ifstream in(e.path(), std::ios::binary);
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, garbage) << "the bad file is kept as it was";
        }
    }
    EXPECT_EQ(movedFiles, 1);
    host.runtime().settings().SetInt("PrivacyPolicy", 1);
    host.frame(1.0f / 60);
}

TEST(GameHostBoot, ABadBuildListOrStartSceneIsReported) {
    HostFolders f;
    f.data.write("build.json", R"({"start": "Nowhere", "scenes": {"Start": "scenes/Start.json"}})");
    GameHost host(f.options());
    std::string err;
    EXPECT_FALSE(host.boot("", err));
    EXPECT_NE(err.find("\"Nowhere\""), std::string::npos) << err;
}

size_t linesWith(const DebugLog& log, const std::string& part, size_t from = 0) {
    size_t n = 0;
    for (size_t i = from; i < log.lines().size(); ++i) n += log.lines()[i].find(part) != std::string::npos;
    return n;
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The disk fills during play: the frame's commit fails, the debug log (and its file) says
// at that frame that progress is not being saved, once however many frames fail, and says
// so again when saving works; the coins are saved then.
TEST(GameHostStore, AFullDiskDuringPlayIsLoggedWhenItHappens) {
    HostFolders f;
    FullDisk disk;
    {
        GameHost host(f.options());
        std::string err;
        ASSERT_TRUE(host.boot("", err)) << err;
        host.frame(1.0f / 60);
        DebugLog& log = host.runtime().log();
        const size_t mark = log.lines().size();
        disk.fill();
        for (int frame = 0; frame < 10; ++frame) {
            host.runtime().settings().SetInt("TotalScore", 100 + frame);
            host.frame(1.0f / 60);
            EXPECT_EQ(linesWith(log, "progress is not being saved", mark), 1u) << "frame " << frame;
        }
        EXPECT_NE(fileText(f.profile.path() / "debug.log").find("progress is not being saved"), std::string::npos);
        disk.free();
        host.frame(1.0f / 60);
        EXPECT_EQ(linesWith(log, "saved again", mark), 1u);
    }
    GameHost again(f.options());
    EXPECT_EQ(again.runtime().settings().GetInt("TotalScore"), 109);
}

// A second launch on a profile in use: it says so in its log and on standard error, plays
// on with what the first has saved, and the first game's progress is not overwritten.
TEST(GameHostStore, ASecondLaunchOnAProfileInUseSaysSoAndLosesNothing) {
    HostFolders f;
    auto first = std::make_unique<GameHost>(f.options());
    std::string err;
    ASSERT_TRUE(first->boot("", err)) << err;
    first->runtime().settings().SetInt("TotalScore", 450);
    first->frame(1.0f / 60);

    testing::internal::CaptureStderr();
    auto second = std::make_unique<GameHost>(f.options());
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(second->boot("", err)) << err;
    EXPECT_NE(stderrText.find("in use by another running game"), std::string::npos) << stderrText;
    EXPECT_EQ(linesWith(second->runtime().log(), "in use by another running game"), 1u);
    EXPECT_EQ(second->runtime().settings().GetInt("TotalScore"), 450);
    second->runtime().settings().SetInt("TotalScore", 0);
    second->frame(1.0f / 60);

    first->runtime().settings().SetInt("TotalScore", 550);
    first->frame(1.0f / 60);
    second.reset();
    first.reset();
    GameHost third(f.options());
    EXPECT_EQ(third.runtime().settings().GetInt("TotalScore"), 550);
    EXPECT_EQ(linesWith(third.runtime().log(), "in use"), 0u);
}

}  // namespace
}  // namespace scope::test
