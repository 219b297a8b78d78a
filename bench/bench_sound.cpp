// Sound while a level starts, as a player meets it: a fresh game boots straight into
// "MainScene" on a new profile while a sound output is opened at the same moment (its loader
// thread only then starts reading every clip), and the level's first 240 frames run, each a
// game frame followed by the sound update; between frames an offline device (no sound card
// needed) mixes 1/60 s of sound, as a sound card's own thread would. Alternating with it, the baseline: the same start and
// frames with no sound output. Figures are medians over the iterations:
//   - worst_frame_ms: the longest of those frames (game frame + sound update); the
//     boot's own frame (the scene build) is left out, it has no sound update;
//   - silent_worst_frame_ms: the longest frame of the same start without sound;
//   - ratio_to_silent: the two as a ratio (goal: at most 1.2: no frame waits for a decoder);
//   - worst_sound_update_ms: the longest sound update alone;
//   - resident_MB: all sound data held once every clip has loaded and the level's loops
//     play (goal: at most 16).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Processes.h"
#include "app/desktop/CameraView.h"
#include "app/desktop/SoundOutput.h"
#include "app/host/GameHost.h"

using namespace scope;
using namespace scope::bench;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFrames = 240;
constexpr int kRate = 44100;

struct Start {
    double worstFrameMs = 0;
    double worstSoundMs = 0;
    double residentMB = 0;
    std::string error;
};

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

Start startLevel(bool withSound) {
    Start s;
    ScratchDir profile("profile");
    HostOptions o;
    o.dataDir = dataDir();
    o.profileDir = profile.path();
    // Stored settings in memory: a new profile's database syncs take 4-8 ms each on this
    // disk at moments that have nothing to do with sound, and would decide the worst frame.
    o.memoryStore = true;
    GameHost host(o);
    std::unique_ptr<SoundOutput> sound;
    if (withSound) {
        sound = std::make_unique<SoundOutput>(std::vector<fs::path>{dataDir() / "audio"});
        if (!sound->openOffline(host.runtime().log(), kRate)) {
            s.error = "no offline sound device";
            return s;
        }
    }
    if (!host.boot("MainScene", s.error)) return s;
    Runtime& rt = host.runtime();
    for (int i = 0; i < kFrames; ++i) {
        auto t = std::chrono::steady_clock::now();
        host.frame(kFrame);
        if (sound) {
            auto u = std::chrono::steady_clock::now();
            sound->update(rt, CameraView::of(rt, 16.0f / 9));
            s.worstSoundMs = std::max(s.worstSoundMs, msSince(u));
        } else {
            rt.audio().played.clear();
        }
        s.worstFrameMs = std::max(s.worstFrameMs, msSince(t));
        // A sound card's own thread mixes: outside the game's frame.
        if (sound) sound->render(kRate / 60);
    }
    if (sound) {
        sound->finishLoading(rt.log());
        sound->update(rt, CameraView::of(rt, 16.0f / 9));
        s.residentMB = static_cast<double>(sound->residentBytes()) / (1 << 20);
    }
    return s;
}

void BM_SoundWhileALevelStarts(benchmark::State& state) {
    std::vector<double> worst, silent, update, resident;
    for (auto _ : state) {
        Start a = startLevel(true);
        Start b = startLevel(false);
        for (const Start* r : {&a, &b})
            if (!r->error.empty()) {
                state.SkipWithError(r->error.c_str());
                return;
            }
        state.SetIterationTime(a.worstFrameMs / 1e3);
        worst.push_back(a.worstFrameMs);
        silent.push_back(b.worstFrameMs);
        update.push_back(a.worstSoundMs);
        resident.push_back(a.residentMB);
    }
    state.counters["worst_frame_ms"] = median(worst);
    state.counters["silent_worst_frame_ms"] = median(silent);
    state.counters["ratio_to_silent"] = median(worst) / median(silent);
    state.counters["worst_sound_update_ms"] = median(update);
    state.counters["resident_MB"] = median(resident);
}

}  // namespace

BENCHMARK(BM_SoundWhileALevelStarts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
