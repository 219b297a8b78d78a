/*
 * Runs a Runtime on files the test writes itself, with settings that start out new. The build list
 * and scenes must be written before start, which reads them; rt is null until then, so frames and
 * at may only be called afterwards.
 */
#pragma once
// A runtime over a scratch data folder: tests write scenes as JSON and step frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "support/TempDir.h"

namespace scope::test {

class RuntimeFixture : public ::testing::Test {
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
        // Starting again replaces the runtime and its settings.
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        rt->loadBuildList();
        rt->loadSceneNow(sceneName);
    }
    void frames(int n = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) rt->frame(dt);
    }
    GameObject* at(const std::string& path) { return rt->FindPath(path); }
};

}  // namespace scope::test
