// The front end's scenes, as shipped in the data folder, build and run their first frames.
#include <gtest/gtest.h>

#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "state/boot/loadinBarMainMenu.h"

namespace scope::test {
namespace {

TEST(FrontendScenes, EveryShippedSceneBuildsAndRuns) {
    loadinBarMainMenu::isShow = false;
    Runtime rt(Runtime::Config{SCOPELINE_DATA_DIR, 1}, std::make_unique<MemorySettings>());
    ASSERT_NO_THROW(rt.loadBuildList());
    EXPECT_EQ(rt.startSceneName(), "Start");
    for (const char* name : {"Start", "MainMenu", "InAppPurchase", "VirirLevelScene", "Loading"}) {
        SCOPED_TRACE(name);
        const size_t before = rt.log().lines().size();
        try {
            rt.loadSceneNow(name);
        } catch (const SceneError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        for (int i = 0; i < 3; ++i) rt.frame(1.0f / 60);
        // No behaviour found a reference it needs missing or an operation it could not call.
        for (size_t i = before; i < rt.log().lines().size(); ++i) {
            const std::string& l = rt.log().lines()[i];
            EXPECT_EQ(l.find(": no "), std::string::npos) << l;
            EXPECT_EQ(l.find("couldn't be loaded"), std::string::npos) << l;
        }
    }
}

}  // namespace
}  // namespace scope::test
