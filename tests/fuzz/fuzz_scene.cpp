// The scene loader on arbitrary bytes: every input either loads or fails with SceneError.
// Anything else (another exception, a crash, a sanitizer report, a hang) is a finding.
// The data folder holds a template library and two object-include files that inputs may name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Binding.h"
#include "platform/Codecs.h"
#include "platform/MemorySettings.h"
#include "platform/Runtime.h"

namespace scope::fuzz {

enum class Mood { Calm, Alert, Panic };

}  // namespace scope::fuzz

SCOPE_ENUM_NAMES(scope::fuzz::Mood, {"Calm", scope::fuzz::Mood::Calm}, {"Alert", scope::fuzz::Mood::Alert},
                 {"Panic", scope::fuzz::Mood::Panic});

namespace scope::fuzz {

struct Step {
    float at = 0;  // s
    std::string what;
    static void describeRecord(RecordBuilder<Step>& r) { r.field("at", &Step::at).field("what", &Step::what); }
};

// A field of every kind scene data can set.
class Everything : public Behaviour {
    SCOPE_COMPONENT(Everything, Behaviour)
public:
    int count = 0;
    int64_t big = 0;
    float speed = 0;
    double precise = 0;
    bool flag = false;
    std::string label;
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint;
    Mood mood = Mood::Calm;
    Ref<GameObject> other;
    Ref<Everything> peer;
    AudioClipRef clip;
    PrefabRef spawn;
    std::vector<Vec3> route;
    std::vector<Step> steps;
    std::vector<Binding> onHit;
    static void describe(TypeBuilder<Everything>& t) {
        t.field("count", &Everything::count).field("big", &Everything::big).field("speed", &Everything::speed);
        t.field("precise", &Everything::precise).field("flag", &Everything::flag).field("label", &Everything::label);
        t.field("size", &Everything::size).field("offset", &Everything::offset).field("turn", &Everything::turn);
        t.field("tint", &Everything::tint).field("mood", &Everything::mood).field("other", &Everything::other);
        t.field("peer", &Everything::peer).field("clip", &Everything::clip).field("spawn", &Everything::spawn);
        t.field("route", &Everything::route).field("steps", &Everything::steps).field("onHit", &Everything::onHit);
        t.op("Poke", &Everything::Poke).op("Count", &Everything::Count).op("Say", &Everything::Say);
    }
    void Poke() {}
    void Count(int n) { count = n; }
    void Say(std::string s) { label = std::move(s); }
};
SCOPE_REGISTER(Everything);

namespace {

struct World {
    ScratchFolder dir;
    std::unique_ptr<Runtime> rt;
    World() {
        dir.write("build.json", R"({"scenes": {"F": "scenes/F.json"}, "assets": {"audio": ["shot"]}})");
        dir.write("templates/lib.json", R"({"templates": {
            "Crate": {"name": "Crate", "components": [{"type": "Everything", "fields": {"count": 2, "other": "./Lid"}}],
                      "children": [{"name": "Lid", "components": [{"type": "Everything"}]}]},
            "Stack": {"name": "Stack", "children": [{"template": "Crate"}, {"template": "Crate", "name": "Top"}]}}})");
        dir.write("parts/zone.json", R"({"include": ["templates/lib.json"],
            "objects": [{"template": "Crate", "name": "Z1"}, {"name": "Marker"}]})");
        dir.write("parts/list.json", R"([{"name": "Last", "components": [{"type": "Everything"}]}])");
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>());
        rt->loadBuildList();
    }
};

}  // namespace

}  // namespace scope::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scope;
    static fuzz::World& world = *new fuzz::World;
    world.dir.write("scenes/F.json", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        world.rt->loadSceneNow("F");
    } catch (const SceneError&) {
        return 0;  // the loader's own error: the expected end of bad data
    }
    // A loaded scene spawns its templates as the game would.
    for (auto* e : world.rt->FindObjectsOfType<fuzz::Everything>(true))
        if (e->spawn) world.rt->Instantiate(e->spawn, Vec3{}, Quat{});
    return 0;
}
