// Frame time of the desktop front end on a city of about 2000 boxes at 1280 x 720: one game
// frame, the 3D scene, the UI, and waiting for the driver to finish drawing. Runs through
// the offscreen video driver, so no display is needed; with the software rasteriser the
// figure depends on the cores it may use (LP_NUM_THREADS).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/desktop/DesktopApp.h"
#include "app/desktop/SceneRenderer.h"
#include "kit/LookController.h"
#include "kit/PlayerController.h"
#include "platform/ui/Button.h"

namespace {

namespace fs = std::filesystem;

// A 45 x 45 grid of towers (2025 boxes) on a ground plane, a camera looking over it from a
// hillside, a sun with fog, and a HUD canvas with a label and a button.
fs::path writeCity(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"start": "City", "scenes": {"City": "scenes/City.json"}})";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> height(4, 40), shade(0.35f, 0.85f);
    std::string objects;
    for (int x = 0; x < 45; ++x)
        for (int z = 0; z < 45; ++z) {
            float h = height(rng), g = shade(rng);
            objects += R"({"name": "B", "position": [)" + std::to_string(x * 12 - 270) + ", " + std::to_string(h / 2) +
                       ", " + std::to_string(z * 12 - 100) + R"(], "scale": [8, )" + std::to_string(h) +
                       R"(, 8], "components": [{"type": "MeshRenderer", "fields": {"color": [)" + std::to_string(g) +
                       ", " + std::to_string(g * 0.95f) + ", " + std::to_string(g * 0.9f) + R"(, 1]}}]},)" "\n";
        }
    std::ofstream(dir / "scenes/City.json") << R"({"objects": [)" << objects << R"(
      {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.3, 0.33, 0.3, 1]}}]},
      {"name": "Cam", "position": [0, 60, -160], "rotation": [18, 0, 0], "components": [{"type": "Camera", "fields": {"farClip": 2000}}]},
      {"name": "Sun", "rotation": [45, 30, 0], "components": [{"type": "Light"}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Score", "components": [
          {"type": "UIRect", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "size": [500, 70]}},
          {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}},
          {"type": "Text", "fields": {"text": "Targets left: 12   Score 4 500", "fontSize": 36}}]},
        {"name": "Fire", "components": [
          {"type": "UIRect", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-40, 40], "size": [160, 160]}},
          {"type": "Image", "fields": {"color": [0.8, 0.2, 0.2, 0.8], "sprite": "circle"}},
          {"type": "Button"}]}
      ]}
    ]})";
    return dir;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program's flags for its own data folder `dir`, drawing offscreen at 1280 x 720.
bool parseFlags(const fs::path& dir, scope::CommandLine& cl, benchmark::State& state) {
    std::string error;
    if (cl.parse({"--data", dir.string(), "--profile", (dir / "profile").string(), "--screenshot",
                  (dir / "unused.png").string(), "--size", "1280x720"},
                 error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

// A few frames that warm the driver's shader and buffer caches.
void warm(scope::DesktopApp& app) {
    for (int i = 0; i < 3; ++i) {
        app.step(1.0f / 60);
        app.render();
    }
    app.finishDrawing();
}

// Starts and boots the program on its own data folder `dir` (see parseFlags), warms it and
// hands it to `measure`; a program that will not start skips the benchmark with its error.
// `dir` is removed afterwards.
template <class Measure> void withCity(const fs::path& dir, benchmark::State& state, Measure&& measure) {
    scope::CommandLine cl;
    if (parseFlags(dir, cl, state)) {
        scope::DesktopApp app(cl);
        std::string error;
        if (!app.start(error) || !app.boot(error)) {
            state.SkipWithError(error.c_str());
        } else {
            warm(app);
            measure(app);
        }
    }
    fs::remove_all(dir);
}

void BM_DesktopFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path dir = fs::temp_directory_path() / ("scopeline-bench-desktop-" + std::to_string(std::random_device{}()));
    writeCity(dir);
    withCity(dir, state, [&](scope::DesktopApp& app) {
        std::string error;
        double cpuStart = processCpuSeconds();
        for (auto _ : state) {
            app.pumpEvents();
            app.step(1.0f / 60);
            app.render();
            app.finishDrawing();
        }
        // CPU time of every thread (the game's and the rasteriser's) per frame: steadier
        // than the wall clock on a busy machine, and it shows how much of the cores a
        // frame takes.
        double cpu = processCpuSeconds() - cpuStart;
        if (state.iterations() > 0)
            state.counters["cpu_all_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
        // SCOPELINE_BENCH_SCREENSHOT=FILE keeps a picture of what was measured.
        if (const char* shot = std::getenv("SCOPELINE_BENCH_SCREENSHOT"); shot && *shot) {
            app.render();
            if (!app.saveScreenshot(shot, error)) state.SkipWithError(error.c_str());
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_DesktopFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The synthetic city with 100 of the game's own people walking loops in front of the camera
// (the NPC template of a civilian: a jointed, dressed figure of 16 parts and a few worn
// pieces, posed every frame), against the same city without them, in turns of 20 frames
// within one run: `crowd_ms` and `city_ms` are wall milliseconds a frame, `ratio` the first
// over the second.
void BM_DesktopCrowdFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path dir = fs::temp_directory_path() / ("scopeline-bench-crowd-" + std::to_string(std::random_device{}()));
    writeCity(dir);
    {
        std::ifstream in(fs::path(SCOPELINE_DATA_DIR) / "templates/npcs.json", std::ios::binary);
        fs::create_directories(dir / "templates");
        std::ofstream(dir / "templates/npcs.json") << in.rdbuf();
    }
    // 100 people in ten rows across the street below the camera, each walking a small loop.
    std::string people;
    for (int i = 0; i < 100; ++i) {
        float x = static_cast<float>(i % 10) * 3.0f - 13.5f, z = static_cast<float>(i / 10) * 3.0f - 130.0f;
        std::string loop = "L" + std::to_string(i);
        people += R"({"name": ")" + loop + R"(", "children": [)";
        for (int k = 0; k < 3; ++k)
            people += std::string(k ? "," : "") + R"({"name": "W)" + std::to_string(k) + R"(", "position": [)" +
                      std::to_string(x + (k == 1 ? 2.0f : 0.0f)) + ", 0, " + std::to_string(z + (k == 2 ? 2.0f : 0.0f)) + "]}";
        people += R"(]}, {"template": "NpcCivilian", "name": "P", "position": [)" + std::to_string(x) + ", 0, " +
                  std::to_string(z) + R"(], "components": [{"type": "PathMover", "fields": {"waypoints": ["/Crowd/)" + loop +
                  R"(/W0", "/Crowd/)" + loop + R"(/W1", "/Crowd/)" + loop + R"(/W2"], "loop": true, "moveOnStart": true, "speed": 1.4}}]},)";
    }
    people.pop_back();
    {
        // The crowd joins the city's scene under one object that the turns switch on and off.
        std::ifstream in(dir / "scenes/City.json");
        std::string city((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        city.replace(0, city.find('['), R"({"include": ["templates/npcs.json"], "objects": )");
        const std::string objects = R"("objects": [)";
        city.insert(city.find(objects) + objects.size(), R"({"name": "GameManager"}, {"name": "Crowd", "children": [)" + people + "]},\n");
        // Closer to the street than the city view: the people fill the lower half of the picture.
        const std::string cam = R"("position": [0, 60, -160], "rotation": [18, 0, 0])";
        city.replace(city.find(cam), cam.size(), R"("position": [0, 7, -150], "rotation": [12, 0, 0])");
        std::ofstream(dir / "scenes/City.json") << city;
    }
    withCity(dir, state, [&](scope::DesktopApp& app) {
        std::string error;
        scope::GameObject* crowd = app.host().runtime().FindPath("/Crowd");
        double crowdMs = 0, cityMs = 0;
        int crowdFrames = 0, cityFrames = 0, turn = 0;
        for (auto _ : state) {
            bool on = (turn++ / 20) % 2 == 0;
            if (crowd && crowd->activeSelf() != on) crowd->SetActive(on);
            auto start = std::chrono::steady_clock::now();
            app.pumpEvents();
            app.step(1.0f / 60);
            app.render();
            app.finishDrawing();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            (on ? crowdMs : cityMs) += ms;
            ++(on ? crowdFrames : cityFrames);
        }
        if (crowdFrames && cityFrames) {
            state.counters["crowd_ms"] = crowdMs / crowdFrames;
            state.counters["city_ms"] = cityMs / cityFrames;
            state.counters["ratio"] = (crowdMs / crowdFrames) / (cityMs / cityFrames);
        }
        if (const char* shot = std::getenv("SCOPELINE_BENCH_SCREENSHOT"); shot && *shot) {
            if (crowd) crowd->SetActive(true);
            app.step(1.0f / 60);
            app.render();
            if (!app.saveScreenshot(shot, error)) state.SkipWithError(error.c_str());
        }
    });
}
BENCHMARK(BM_DesktopCrowdFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The shipped level scene playing mission 1 from its vantage point: the city, the NPCs of
// the mission, the HUD and the touch controls, with the sun's shadow and the edge filter.
// Arguments: width, height, whether the scope is zoomed in on the densest part of the city,
// whether dynamic resolution may lower the 3D view's scale (the UI stays at full size),
// whether each pass is timed (waiting for the driver after each: the split, not the speed).
// Alongside each figure, measured in turns with it: the same frames with every stationary
// mesh drawn as its own instance (`unmerged_ms`, `ratio_to_unmerged`).
void BM_DesktopLevelFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool scoped = state.range(2) != 0, dynamic = state.range(3) != 0, split = state.range(4) != 0;
    fs::path dir = fs::temp_directory_path() / ("scopeline-bench-level-" + std::to_string(std::random_device{}()));
    scope::CommandLine cl;
    std::string error;
    if (!cl.parse({"--data", SCOPELINE_DATA_DIR, "--profile", (dir / "profile").string(), "--start-scene", "MainScene",
                   "--screenshot", (dir / "unused.png").string(), "--size",
                   std::to_string(width) + "x" + std::to_string(height)},
                  error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        scope::DesktopApp app(cl);
        bool ok = app.start(error);
        if (ok) {
            scope::StoredSettings& s = app.host().runtime().settings();
            s.SetInt("LevelMode", 1);
            s.SetInt("Quest", 0);
            ok = app.boot(error);
        }
        scope::Runtime& rt = app.host().runtime();
        auto press = [&](const char* path) {
            if (scope::GameObject* o = rt.FindPath(path))
                if (auto* b = o->GetComponentInChildren<scope::Button>(true)) b->click();
        };
        if (!ok) {
            state.SkipWithError(error.c_str());
        } else {
            for (int i = 0; i < 5; ++i) app.step(1.0f / 60);
            press("/PopupCanvas/InfoPopUp/OkButton");
            for (int i = 0; i < 180; ++i) app.step(1.0f / 60);
            press("/PopupCanvas/AfterOKPanel/StartButton");
            for (int i = 0; i < 240; ++i) app.step(1.0f / 60);  // the fade ends, play is on
            if (scoped) {
                // Through the scope onto the city's middle: the market, the car park and the
                // towers behind them, the most meshes in one view from this roof.
                if (auto* look = rt.FindObjectOfType<scope::LookController>()) look->aimAt({-40, 4, -40});
                if (auto* player = rt.FindObjectOfType<scope::PlayerController>()) player->ScopeIn();
                for (int i = 0; i < 60; ++i) app.step(1.0f / 60);
            }
            scope::SceneRenderer& renderer = app.sceneRenderer();
            if (dynamic) renderer.resolution() = scope::ResolutionScale();
            renderer.timePasses(split);
            // The driver's caches and, with dynamic resolution, the scale settle as they do in
            // the first seconds of play.
            for (int i = 0; i < (dynamic ? 120 : 3); ++i) {
                app.step(1.0f / 60);
                app.render();
                app.finishDrawing();
            }
            auto frame = [&] {
                auto start = std::chrono::steady_clock::now();
                app.pumpEvents();
                app.step(1.0f / 60);
                app.render();
                app.finishDrawing();
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            };
            // Each iteration draws kFrames frames the shipped way (the stationary scenery
            // merged by block), and, unless the passes are timed, as many the old way (every
            // mesh its own instance and its shadow drawn each frame): the baseline, measured
            // in turns with the figure so both see the same load. After each switch one frame
            // is left out of the timing, the one that merges the scenery again.
            constexpr int kFrames = 3;
            double cpuMs = 0, shadowMs = 0, mainMs = 0, frameMs = 0, baselineMs = 0, scale = 0;
            for (auto _ : state) {
                renderer.mergeScenery(true);
                frame();
                double cpuStart = processCpuSeconds();
                double ms = 0;
                for (int i = 0; i < kFrames; ++i) {
                    ms += frame();
                    shadowMs += renderer.stats().shadowMs;
                    mainMs += renderer.stats().mainMs;
                    scale += renderer.stats().scale;
                }
                cpuMs += (processCpuSeconds() - cpuStart) * 1000;
                frameMs += ms;
                state.SetIterationTime(ms / 1000 / kFrames);
                if (split) continue;
                renderer.mergeScenery(false);
                frame();
                for (int i = 0; i < kFrames; ++i) baselineMs += frame();
            }
            auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) * kFrames;
            state.counters["cpu_all_ms"] = cpuMs / n;
            state.counters["scale"] = scale / n;
            if (!split) {
                state.counters["unmerged_ms"] = baselineMs / n;
                state.counters["ratio_to_unmerged"] = frameMs / std::max(baselineMs, 1e-9);
            }
            if (split) {
                state.counters["shadow_ms"] = shadowMs / n;
                state.counters["main_ms"] = mainMs / n;
                // The rest: the game's frame, the UI laid out and drawn, the driver's finish.
                state.counters["game_ui_ms"] = (frameMs - shadowMs - mainMs) / n;
            }
            state.counters["fps"] = 1000 * n / std::max(frameMs, 1e-9);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_DesktopLevelFrame)
    ->ArgNames({"w", "h", "scoped", "dynamic", "split"})
    ->Args({1280, 720, 0, 0, 0})
    ->Args({1280, 720, 1, 0, 0})
    ->Args({1920, 1080, 0, 1, 0})
    ->Args({1920, 1080, 1, 1, 0})
    ->Args({1280, 720, 0, 0, 1})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
