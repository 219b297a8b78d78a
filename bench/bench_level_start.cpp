// Starting a level as a player meets it: the headless game started as a new process on an
// empty profile, run to its first frame of "MainScene" and closed
//     scopeline --headless --start-scene MainScene --max-frames 1 --profile <new folder>
// timed from outside, from the start of the process to its exit (goal: at most 150 ms).
// Each iteration also times, alternating with it:
//   - returning: the same start on a profile an earlier start left behind (the stored
//     settings exist: no database to create), as for a player's every later launch;
// and two baselines in the same conditions:
//   - unbaked: the same start on a copy of the data without data/navmesh, so the level
//     builds its navigation mesh as it did before the meshes were baked;
//   - bare: a start into the "Loading" scene (the process, the runtime, its systems and a
//     small scene: what every start costs before any level).
// Figures are medians over the iterations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Processes.h"

using namespace scope::bench;

namespace {

ProcessRun startScene(const fs::path& data, const std::string& scene, const fs::path& profile) {
    return runProcess({SCOPELINE_PROGRAM, "--headless", "--data", data.string(), "--start-scene", scene,
                       "--max-frames", "1", "--profile", profile.string()});
}

ProcessRun startScene(const fs::path& data, const std::string& scene) {
    ScratchDir profile("profile");
    return startScene(data, scene, profile.path());
}

void BM_FirstFrameOfMainScene(benchmark::State& state) {
    const UnbakedData unbaked;
    const ScratchDir returningProfile("profile");
    if (const ProcessRun first = startScene(dataDir(), "MainScene", returningProfile.path()); !first.ok) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    std::vector<double> level, returning, unbakedLevel, bare;
    double peak = 0;
    for (auto _ : state) {
        const ProcessRun a = startScene(dataDir(), "MainScene");
        const ProcessRun d = startScene(dataDir(), "MainScene", returningProfile.path());
        const ProcessRun b = startScene(unbaked.path(), "MainScene");
        const ProcessRun c = startScene(dataDir(), "Loading");
        for (const ProcessRun* r : {&a, &b, &c, &d})
            if (!r->ok) {
                state.SkipWithError(r->error.c_str());
                return;
            }
        state.SetIterationTime(a.wallSeconds);
        level.push_back(a.wallSeconds * 1e3);
        returning.push_back(d.wallSeconds * 1e3);
        unbakedLevel.push_back(b.wallSeconds * 1e3);
        bare.push_back(c.wallSeconds * 1e3);
        peak = std::max(peak, a.peakMB);
    }
    const double ms = median(level);
    state.counters["first_frame_ms"] = ms;
    state.counters["returning_ms"] = median(returning);
    state.counters["unbaked_ms"] = median(unbakedLevel);
    state.counters["bare_start_ms"] = median(bare);
    state.counters["ratio_to_unbaked"] = ms / median(unbakedLevel);
    state.counters["ratio_to_bare_start"] = ms / median(bare);
    state.counters["peak_rss_MB"] = peak;
}

}  // namespace

BENCHMARK(BM_FirstFrameOfMainScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

BENCHMARK_MAIN();
