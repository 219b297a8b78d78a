// Cost of loading a level-sized scene: 1,000 objects, each with a transform and a
// MeshRenderer, most with one or two game behaviours carrying fields (numbers, colours,
// waypoint lists, object references, template names), crates and walkers placed as template
// instances with overrides. Goal: Runtime::loadSceneFile of it in at most 10 ms.
// The stages are timed apart too (reading and expanding, building objects and fields), to
// show where a slow load spends its time. Links with scopeline_platform, scopeline_media and
// benchmark::benchmark_main.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "platform/SceneBuilder.h"
#include "platform/media/Light.h"
#include "platform/media/MeshRenderer.h"

namespace scope::bench {

enum class PickupKind { Coin, Ammo, Medkit };

}  // namespace scope::bench

SCOPE_ENUM_NAMES(scope::bench::PickupKind, {"Coin", scope::bench::PickupKind::Coin},
                 {"Ammo", scope::bench::PickupKind::Ammo}, {"Medkit", scope::bench::PickupKind::Medkit});

namespace scope::bench {

namespace fs = std::filesystem;

// ---- behaviours the scene places ------------------------------------------------------------

// Scenery that can be shot: a few plain fields.
class Prop : public Behaviour {
    SCOPE_COMPONENT(Prop, Behaviour)
public:
    float health = 100;
    int points = 0;
    std::string label;
    static void describe(TypeBuilder<Prop>& t) {
        t.field("health", &Prop::health).field("points", &Prop::points).field("label", &Prop::label);
    }
};

class Pickup : public Behaviour {
    SCOPE_COMPONENT(Pickup, Behaviour)
public:
    PickupKind kind = PickupKind::Coin;
    int amount = 1;
    float respawnSeconds = 0;
    static void describe(TypeBuilder<Pickup>& t) {
        t.field("kind", &Pickup::kind).field("amount", &Pickup::amount).field("respawnSeconds", &Pickup::respawnSeconds);
    }
};

// On the crate template: a reference into its own copy and a template to spawn.
class Breakable : public Behaviour {
    SCOPE_COMPONENT(Breakable, Behaviour)
public:
    int hitPoints = 1;
    Ref<GameObject> lid;
    PrefabRef debris;
    void Awake() override { awoken = true; }
    static void describe(TypeBuilder<Breakable>& t) {
        t.field("hitPoints", &Breakable::hitPoints).field("lid", &Breakable::lid).field("debris", &Breakable::debris);
    }
    bool awoken = false;
};

// On the walker template: a path, a speed and something to look at; has an every-frame hook so
// the load queues its first-frame call like a real walker's.
class Patrol : public Behaviour {
    SCOPE_COMPONENT(Patrol, Behaviour)
public:
    float speed = 1.4f;  // m/s
    std::vector<Vec3> waypoints;
    Ref<GameObject> lookAt;
    bool loop = true;
    void Update() override {}
    static void describe(TypeBuilder<Patrol>& t) {
        t.field("speed", &Patrol::speed).field("waypoints", &Patrol::waypoints);
        t.field("lookAt", &Patrol::lookAt).field("loop", &Patrol::loop);
    }
};

// On the game manager: a list of references across the whole scene.
class LevelRules : public Behaviour {
    SCOPE_COMPONENT(LevelRules, Behaviour)
public:
    float timeLimit = 120;  // s
    std::vector<Ref<GameObject>> targets;
    void Start() override {}
    static void describe(TypeBuilder<LevelRules>& t) {
        t.field("timeLimit", &LevelRules::timeLimit).field("targets", &LevelRules::targets);
    }
};

SCOPE_REGISTER(Prop);
SCOPE_REGISTER(Pickup);
SCOPE_REGISTER(Breakable);
SCOPE_REGISTER(Patrol);
SCOPE_REGISTER(LevelRules);

// ---- the generated scene --------------------------------------------------------------------

constexpr int kObjects = 1000;
constexpr int kDistricts = 10;
constexpr int kPropsPerDistrict = 64;
constexpr int kCratesPerDistrict = 10;   // two objects each: crate and lid
constexpr int kWalkersPerDistrict = 6;   // two objects each: body and head

json vec(float x, float y, float z) { return json::array({x, y, z}); }

json meshRenderer(const char* mesh, float shade) {
    return {{"type", "MeshRenderer"},
            {"fields", {{"mesh", mesh}, {"color", json::array({shade, shade * 0.9f, 0.7f, 1.0f})}}}};
}

json templates() {
    json crate = {
        {"name", "Crate"},
        {"components",
         json::array({meshRenderer("box", 0.6f),
                      {{"type", "Breakable"},
                       {"fields", {{"hitPoints", 2}, {"lid", "./Lid"}, {"debris", "Debris"}}}}})},
        {"children", json::array({{{"name", "Lid"},
                                   {"position", vec(0, 0.55f, 0)},
                                   {"scale", vec(1, 0.1f, 1)},
                                   {"components", json::array({meshRenderer("box", 0.5f)})}}})}};
    json walker = {
        {"name", "Walker"},
        {"components",
         json::array({meshRenderer("capsule", 0.4f),
                      {{"type", "Patrol"},
                       {"fields", {{"speed", 1.4f}, {"waypoints", json::array({vec(0, 0, 0), vec(5, 0, 0)})}}}}})},
        {"children", json::array({{{"name", "Head"},
                                   {"position", vec(0, 1.7f, 0)},
                                   {"components", json::array({meshRenderer("sphere", 0.8f)})}}})}};
    json debris = {{"name", "Debris"}, {"components", json::array({meshRenderer("box", 0.3f)})}};
    return {{"templates", {{"Crate", crate}, {"Walker", walker}, {"Debris", debris}}}};
}

json scene() {
    int count = 0;
    json world = {{"name", "World"}, {"children", json::array()}};
    ++count;
    json targets = json::array();
    for (int d = 0; d < kDistricts; ++d) {
        const std::string district = "District " + std::to_string(d);
        json kids = json::array();
        for (int p = 0; p < kPropsPerDistrict; ++p) {
            const float x = static_cast<float>(p % 8) * 6.0f, z = static_cast<float>(p / 8) * 6.0f;
            json comps = json::array({meshRenderer(p % 3 ? "box" : "cylinder", 0.1f * static_cast<float>(p % 10)),
                                      {{"type", "Prop"},
                                       {"fields", {{"health", 50 + p}, {"points", p * 10}, {"label", "prop " + std::to_string(p)}}}}});
            if (p % 4 == 0)
                comps.push_back({{"type", "Pickup"},
                                 {"fields", {{"kind", p % 8 ? "Ammo" : "Medkit"}, {"amount", 3}, {"respawnSeconds", 30.0f}}}});
            kids.push_back({{"name", "Prop " + std::to_string(p)},
                            {"position", vec(x, 0, z)},
                            {"rotation", vec(0, static_cast<float>(p * 15 % 360), 0)},
                            {"scale", vec(1, 1 + 0.1f * static_cast<float>(p % 5), 1)},
                            {"components", comps}});
        }
        for (int c = 0; c < kCratesPerDistrict; ++c)
            kids.push_back({{"template", "Crate"},
                            {"name", "Crate " + std::to_string(c)},
                            {"position", vec(static_cast<float>(c) * 2.0f, 0.5f, -4)},
                            {"set", {{":Breakable.hitPoints", 1 + c % 3}, {"Lid:MeshRenderer.emission", 0.25f}}}});
        for (int w = 0; w < kWalkersPerDistrict; ++w) {
            const std::string name = "Walker " + std::to_string(w);
            const float x = static_cast<float>(w) * 7.0f;
            kids.push_back({{"template", "Walker"},
                            {"name", name},
                            {"position", vec(x, 0, 10)},
                            {"set",
                             {{":Patrol.waypoints", json::array({vec(x, 0, 10), vec(x, 0, 30), vec(x + 5, 0, 30), vec(x + 5, 0, 10)})},
                              {":Patrol.lookAt", "/World/" + district + "/Prop " + std::to_string(w * 7)}}}});
            targets.push_back("/World/" + district + "/" + name);
        }
        count += 1 + kPropsPerDistrict + 2 * kCratesPerDistrict + 2 * kWalkersPerDistrict;
        world["children"].push_back({{"name", district},
                                     {"position", vec(static_cast<float>(d % 5) * 60.0f, 0, static_cast<float>(d / 5) * 60.0f)},
                                     {"children", kids}});
    }
    json manager = {{"name", "GameManager"},
                    {"components", json::array({{{"type", "LevelRules"}, {"fields", {{"timeLimit", 180.0f}, {"targets", targets}}}},
                                                {{"type", "Light"}, {"fields", {{"intensity", 1.1f}, {"fogDensity", 0.003f}}}}})}};
    ++count;
    json lamps = {{"name", "Street Lamps"}, {"children", json::array()}};
    ++count;
    for (int i = 0; count < kObjects; ++i, ++count)
        lamps["children"].push_back({{"name", "Lamp " + std::to_string(i)},
                                     {"position", vec(static_cast<float>(i) * 10.0f, 0, -20)},
                                     {"components", json::array({meshRenderer("cylinder", 0.2f)})}});
    return {{"include", json::array({"templates/props.json"})}, {"objects", json::array({manager, world, lamps})}};
}

int countObjects(const Runtime& rt) {
    int n = 0;
    rt.forEachObject([&](GameObject*) { ++n; });
    return n;
}

// The data folder with the generated scene, written once and removed at exit: the same scene
// twice, indented by 2 spaces as a person would keep it under version control (City.json) and
// on one line (CityCompact.json), since whitespace is a large share of the reading time.
class SceneFolder {
public:
    SceneFolder() {
        std::string pattern = (fs::temp_directory_path() / "scopeline-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        fs::create_directories(dir_ / "templates");
        fs::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "templates" / "props.json") << templates().dump(2);
        const json s = scene();
        std::ofstream(file(true)) << s.dump(2);
        std::ofstream(file(false)) << s.dump();
    }
    ~SceneFolder() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty() && fs::exists(file(true)) && fs::exists(file(false)); }
    fs::path file(bool indented) const { return dir_ / "scenes" / (indented ? "City.json" : "CityCompact.json"); }
    std::unique_ptr<Runtime> runtime() const {
        return std::make_unique<Runtime>(Runtime::Config{dir_, 1}, std::make_unique<MemorySettings>());
    }

private:
    fs::path dir_;
};

const SceneFolder& folder() {
    static SceneFolder f;
    return f;
}

// Checks one load so a benchmark never times a scene that failed or came out short.
// range(0) picks the file: 2 the indented one, 0 the one-line one.
fs::path sceneFile(const benchmark::State& state) { return folder().file(state.range(0) != 0); }

bool checkScene(benchmark::State& state) {
    if (!folder().ok()) {
        state.SkipWithError("cannot write the scene file");
        return false;
    }
    auto rt = folder().runtime();
    try {
        rt->loadSceneFile(sceneFile(state), "City");
    } catch (const SceneError& e) {
        state.SkipWithError(e.what());
        return false;
    }
    if (countObjects(*rt) != kObjects) {
        state.SkipWithError("the scene does not hold the planned number of objects");
        return false;
    }
    state.counters["objects"] = kObjects;
    state.counters["file_kB"] = static_cast<double>(fs::file_size(sceneFile(state))) / 1024.0;
    return true;
}

// ---- benchmarks -------------------------------------------------------------------------------

// The goal: a fresh runtime loads the file (reading, templates, objects, fields, creation and
// enabling moments). Making and dropping the runtime is not timed.
void BM_LoadSceneFile(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = folder().runtime();
        state.ResumeTiming();
        rt->loadSceneFile(file, "City");
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneFile)->ArgName("indent")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// A load over a running copy of the same scene: the old one is unloaded inside the call.
void BM_ReplaceScene(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    auto rt = folder().runtime();
    rt->loadSceneFile(file, "City");
    for (auto _ : state) rt->loadSceneFile(file, "City");
}
BENCHMARK(BM_ReplaceScene)->ArgName("indent")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// Stage 1: reading the file and the included library, expanding every template instance.
// Dropping the parsed data is not timed.
void BM_SceneParse(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    auto rt = folder().runtime();
    for (auto _ : state) {
        auto b = std::make_unique<SceneBuilder>(*rt, file);
        b->parse();
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneParse)->ArgName("indent")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// Stages 1 and 2: as above, then every object, component and field (nothing goes live).
// Dropping the unused objects is not timed.
void BM_SceneConstruct(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    auto rt = folder().runtime();
    for (auto _ : state) {
        auto b = std::make_unique<SceneBuilder>(*rt, file);
        b->construct();
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneConstruct)->ArgName("indent")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor under stage 1: the JSON library parsing the scene text already in memory.
void BM_JsonParseOnly(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(s));
}
BENCHMARK(BM_JsonParseOnly)->ArgName("indent")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace scope::bench
