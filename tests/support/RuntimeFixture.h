#pragma once
// A runtime over a scratch data folder: tests write scenes as JSON and step frames (the steps
// and look-ups of support/GameSteps.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "support/GameSteps.h"
#include "support/TempDir.h"

namespace scope::test {

class RuntimeFixture : public ::testing::Test, public GameSteps {
protected:
    TempDir dir;
    // Declared after dir, so it is destroyed first, before the folder object it was given a path
    // from.
    std::unique_ptr<Runtime> rt;

    // Writes build.json naming each scene "scenes/<name>.json".
    void buildList(std::initializer_list<std::string> names) {
        std::string j = "{\"scenes\": {";
        bool first = true;
        for (auto& n : names) {
            j += (first ? "" : ", ") + ("\"" + n + "\": \"scenes/" + n + ".json\"");
            first = false;
        }
        dir.write("build.json", j + "}}");
    }
    void scene(const std::string& name, const std::string& json) { dir.write("scenes/" + name + ".json", json); }
    void start(const std::string& sceneName) {
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        rt->loadBuildList();
        rt->loadSceneNow(sceneName);
    }
    Runtime& steppedRuntime() override { return *rt; }
    void stepFrame(float dt) override { rt->frame(dt); }
};

}  // namespace scope::test
