// The scenario-script runner on arbitrary text: it is read, and when it reads as a script it
// runs against a small menu scene for at most a few seconds of game. Every input ends with a
// pass, a failed expectation or a malformed line; anything else is a finding.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/script/ScriptRunner.h"
#include "platform/MemorySettings.h"
#include "platform/Runtime.h"

namespace {

constexpr int kFrameBudget = 240;  // 4 s at 60 fps, then the game quits and the script stops

struct Data {
    scope::fuzz::ScratchFolder dir;
    Data() {
        dir.write("build.json", R"({"start": "Menu", "scenes": {"Menu": "scenes/Menu.json", "Level": "scenes/Level.json"}})");
        dir.write("scenes/Menu.json", R"({"objects": [
            {"name": "Canvas", "children": [
                {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
                    {"target": "/Canvas/Label:Text", "op": "SetText", "arg": "pressed"},
                    {"target": "/Canvas/Hidden", "op": "SetActive", "arg": true}]}}]},
                {"name": "Label", "components": [{"type": "Text", "fields": {"text": "Ready"}}]},
                {"name": "Volume", "components": [{"type": "Slider", "fields": {"maxValue": 10}}]},
                {"name": "Hidden", "active": false}]}]})");
        dir.write("scenes/Level.json", R"({"objects": [{"name": "Ground"}]})");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scope;
    static Data& folder = *new Data;
    Runtime rt(Runtime::Config{folder.dir.path(), 1}, std::make_unique<MemorySettings>());
    rt.loadBuildList();
    rt.loadSceneNow("Menu");
    int frames = 0;
    ScriptRunner runner(rt, 1.0f / 60, [&] {
        if (++frames > kFrameBudget) rt.platform().Quit();
        else rt.frame(1.0f / 60);
    });
    std::string error;
    if (!runner.load(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error)) return 0;
    std::ostringstream out, err;
    runner.run(out, err);
    return 0;
}
