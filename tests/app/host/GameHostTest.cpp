// The host on a real profile folder: settings persist across launches, and a store that
// cannot be read is moved aside while the game still starts.
#include <gtest/gtest.h>

#include <fstream>

#include "app/host/GameHost.h"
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

}  // namespace
}  // namespace scope::test
