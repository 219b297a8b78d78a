#pragma once
// A runtime over a scratch data folder with the front-end behaviours, plus small lookups.
#include <functional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/boot/loadinBarMainMenu.h"
#include "support/RuntimeFixture.h"

namespace scope::test {

class FrontendFixture : public RuntimeFixture {
protected:
    void SetUp() override { loadinBarMainMenu::isShow = false; }  // a fresh process each test

    // Like start(), over a store that `seed` fills first (a later launch of the same install).
    void startWith(const std::string& sceneName, const std::function<void(StoredSettings&)>& seed) {
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        seed(rt->settings());
        rt->loadBuildList();
        rt->loadSceneNow(sceneName);
    }
    StoredSettings& store() { return rt->settings(); }
    bool active(const std::string& path) {
        GameObject* o = at(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
};

}  // namespace scope::test
