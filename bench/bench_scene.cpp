// Cost of loading a level-sized scene: 1,000 objects, each with a transform and a
// MeshRenderer, most with one or two game behaviours carrying fields (numbers, colours,
// waypoint lists, object references, template names), crates and walkers placed as template
// instances with overrides; and the same kind of scene ten times as large. Goals:
// Runtime::loadSceneFile of 1,000 objects in at most 5 ms, of 10,000 in at most 10 us per object.
// Each load also reports its ratio to a baseline timed in the same run on the same bytes:
// the general JSON library parsing the text into its document tree and nothing else (the
// reader the loader used before, and most of what a load cost then).
// The stages are timed apart too (reading and expanding, building objects and fields), to
// show where a slow load spends its time. Links with scopeline_platform, scopeline_media and
// benchmark::benchmark_main.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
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
constexpr int kDistricts = 10;  // per 1,000 objects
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

// `scale` times the 1,000-object level: that many times the districts and lamps.
json scene(int scale) {
    const int objects = kObjects * scale, districts = kDistricts * scale;
    int count = 0;
    json world = {{"name", "World"}, {"children", json::array()}};
    ++count;
    json targets = json::array();
    for (int d = 0; d < districts; ++d) {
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
    for (int i = 0; count < objects; ++i, ++count)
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

// The data folder with the generated scenes, written once and removed at exit: the level
// indented by 2 spaces as a person would keep it under version control (City-1-2.json) and on
// one line (City-1-0.json), since whitespace is a large share of the reading time, and the
// ten-times level indented (City-10-2.json).
class SceneFolder {
public:
    SceneFolder() {
        std::string pattern = (fs::temp_directory_path() / "scopeline-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        fs::create_directories(dir_ / "templates");
        fs::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "templates" / "props.json") << templates().dump(2);
        const json s = scene(1);
        std::ofstream(file(2, 1)) << s.dump(2);
        std::ofstream(file(0, 1)) << s.dump();
        std::ofstream(file(2, 10)) << scene(10).dump(2);
    }
    ~SceneFolder() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty() && fs::exists(file(2, 1)) && fs::exists(file(0, 1)) && fs::exists(file(2, 10)); }
    fs::path file(int64_t indent, int64_t scale) const {
        return dir_ / "scenes" / ("City-" + std::to_string(scale) + "-" + std::to_string(indent) + ".json");
    }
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

// range(0) picks the indentation (2 or 0), range(1) the scale (1 or 10).
int64_t scaleOf(const benchmark::State& state) { return state.range(1); }
fs::path sceneFile(const benchmark::State& state) { return folder().file(state.range(0), scaleOf(state)); }

// Checks one load so a benchmark never times a scene that failed or came out short.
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
    const int objects = kObjects * static_cast<int>(scaleOf(state));
    if (countObjects(*rt) != objects) {
        state.SkipWithError("the scene does not hold the planned number of objects");
        return false;
    }
    state.counters["objects"] = objects;
    state.counters["file_kB"] = static_cast<double>(fs::file_size(sceneFile(state))) / 1024.0;
    return true;
}

using Clock = std::chrono::steady_clock;

// The baseline: seconds for the general JSON library to parse the file's text (already in
// memory) into its document tree, the mean of `runs`.
double jsonTreeSeconds(const fs::path& file, int runs) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    auto start = Clock::now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(json::parse(s));
    return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

// ---- benchmarks -------------------------------------------------------------------------------

// The goal: a fresh runtime loads the file (reading, templates, objects, fields, creation and
// enabling moments). Making and dropping the runtime is not timed. Counters: us_per_object, and
// x_json_tree, the load's time over the baseline's (below 1: the whole load beats what the old
// reader spent on parsing alone).
void BM_LoadSceneFile(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    double loadSeconds = 0;
    int64_t loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = folder().runtime();
        state.ResumeTiming();
        auto start = Clock::now();
        rt->loadSceneFile(file, "City");
        loadSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++loads;
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    const double perLoad = loadSeconds / static_cast<double>(loads);
    state.counters["us_per_object"] = perLoad * 1e6 / state.counters["objects"];
    state.counters["x_json_tree"] = perLoad / jsonTreeSeconds(file, static_cast<int>(std::min<int64_t>(loads, 20)));
}
BENCHMARK(BM_LoadSceneFile)
    ->ArgNames({"indent", "scale"})
    ->Args({2, 1})
    ->Args({0, 1})
    ->Args({2, 10})
    ->Unit(benchmark::kMillisecond);

// A load over a running copy of the same scene: the old one is unloaded inside the call.
void BM_ReplaceScene(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    auto rt = folder().runtime();
    rt->loadSceneFile(file, "City");
    for (auto _ : state) rt->loadSceneFile(file, "City");
}
BENCHMARK(BM_ReplaceScene)->ArgNames({"indent", "scale"})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_SceneParse)->ArgNames({"indent", "scale"})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_SceneConstruct)->ArgNames({"indent", "scale"})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_JsonParseOnly)->ArgNames({"indent", "scale"})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The loader's reader on the same file: reading it from disk and parsing it into the flat
// value array the builder reads in place (compare with the line above).
void BM_SceneReader(benchmark::State& state) {
    if (!checkScene(state)) return;
    const fs::path file = sceneFile(state);
    for (auto _ : state) benchmark::DoNotOptimize(readSceneDoc(file, "City"));
}
BENCHMARK(BM_SceneReader)->ArgNames({"indent", "scale"})->Args({2, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace scope::bench
