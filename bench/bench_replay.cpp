// What recording a run costs: the frame time of a mission played with and without its
// recording (goal: at most 1 % more), and the recording's size per minute of play (goal: at
// most 100 KB), for the bot's headless play and for a desktop-style minute (a measured frame
// time every frame and a finger on the screen all the time). Each iteration boots a new game
// on a fresh profile, loads the level and plays the whole mission, once recorded and once
// not, in turns, so both meet the same machine. Times are the thread's CPU time, which the
// other processes of a busy machine disturb far less than the wall clock.
//
// BM_RecordedLaunch measures the same as a player meets it: the command
//     scopeline --headless --autoplay --quest N --profile DIR
// started as a new process, recorded and with --no-record in turns, on a fresh profile (a
// first launch) or on one an earlier recorded launch left (a later launch: the data version's
// cache, one recording to prune past, the stored settings). Its figures are ratios of
// recorded to plain, the median of 41 pairs: of the main thread's time on the processor (what
// the frames wait for), of the whole process's (every thread) and of the wall time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Processes.h"
#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/RunRecording.h"

using namespace scope;

namespace {

constexpr float kFrame = 1.0f / 60;

std::filesystem::path dataDir() {
    if (const char* d = std::getenv("SCOPELINE_DATA")) return d;
    return SCOPELINE_DATA_DIR;
}

struct ScratchProfile {
    std::filesystem::path path;
    ScratchProfile() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("scopeline-bench-replay-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~ScratchProfile() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Played {
    double seconds = 0;  // CPU time, boot and level load included
    uint64_t frames = 0;
    uintmax_t bytes = 0;  // of the recording
    bool ok = false;
};

// Boots the game and plays one mission with the bot, recorded or not. A later launch finds
// the data version's cache an earlier launch on the profile left; a first launch has none.
Played playMission(MissionId mission, bool record, bool laterLaunch) {
    Played p;
    ScratchProfile profile;
    if (laterLaunch) replay::dataVersion(dataDir(), profile.path / "cache" / "data-version.txt");
    const double t0 = threadSeconds();
    HostOptions o;
    o.dataDir = dataDir();
    o.profileDir = profile.path;
    GameHost host(o);
    RunRecorder* rec = record ? RunRecorder::start(host, {}) : nullptr;
    std::string error;
    if (!host.boot("", error)) return p;
    AutoplayBot bot(host.runtime(), kFrame, [&host] { host.frame(kFrame); });
    MissionReport r = bot.play(mission);
    benchmark::DoNotOptimize(r);
    if (rec) rec->finish(0);
    p.seconds = threadSeconds() - t0;
    p.frames = host.runtime().time().frameCount;
    if (rec) p.bytes = std::filesystem::file_size(rec->file());
    p.ok = true;
    return p;
}

void BM_RecordingCost(benchmark::State& state) {
    const MissionId mission = MissionId::quest(static_cast<int>(state.range(0)));
    const bool laterLaunch = state.range(1) != 0;
    Played plain, recorded;
    std::vector<double> ratios;  // of each pair, recorded to plain
    bool turn = false;
    for (auto _ : state) {
        // Alternate which goes first, so neither always meets the warmer machine.
        Played pair[2];
        for (int i = 0; i < 2; ++i) {
            const bool record = (i == 0) == turn;
            Played p = playMission(mission, record, laterLaunch);
            if (!p.ok) {
                state.SkipWithError("the game did not boot");
                return;
            }
            Played& into = record ? recorded : plain;
            into.seconds += p.seconds;
            into.frames += p.frames;
            into.bytes += p.bytes;
            pair[record ? 1 : 0] = p;
        }
        ratios.push_back((pair[1].seconds / static_cast<double>(pair[1].frames)) /
                         (pair[0].seconds / static_cast<double>(pair[0].frames)));
        turn = !turn;
    }
    // The median pair: a busy machine slows single runs by far more than the recording costs.
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    state.counters["time_ratio_median"] = ratios[ratios.size() / 2];
    state.SetLabel(mission.label() + (laterLaunch ? ", a later launch" : ", the first launch"));
    const double plainFrame = plain.seconds / static_cast<double>(plain.frames);
    const double recordedFrame = recorded.seconds / static_cast<double>(recorded.frames);
    state.counters["frame_us_plain"] = plainFrame * 1e6;
    state.counters["frame_us_recorded"] = recordedFrame * 1e6;
    state.counters["time_ratio"] = recordedFrame / plainFrame;
    const double minutes = static_cast<double>(recorded.frames) * kFrame / 60.0;
    state.counters["KB_per_min"] = static_cast<double>(recorded.bytes) / 1024.0 / minutes;
}

void BM_RecordedLaunch(benchmark::State& state) {
    const std::string quest = std::to_string(state.range(0));
    const bool laterLaunch = state.range(1) != 0;
    auto launch = [&](const std::string& profile, bool record) {
        std::vector<std::string> argv{SCOPELINE_PROGRAM, "--headless", "--autoplay", "--quest", quest, "--profile", profile};
        if (!record) argv.push_back("--no-record");
        return bench::runProcess(argv);
    };
    std::vector<double> mainRatios, cpuRatios, wallRatios;
    double mainPlain = 0, mainRecorded = 0;
    bool turn = false;
    for (auto _ : state) {
        bench::ProcessRun pair[2];  // plain, recorded
        for (int i = 0; i < 2; ++i) {
            const bool record = (i == 0) == turn;
            bench::ScratchDir profile("replay-launch");
            if (laterLaunch && !launch(profile.path().string(), true).ok) {
                state.SkipWithError("the launch before failed");
                return;
            }
            bench::ProcessRun r = launch(profile.path().string(), record);
            if (!r.ok) {
                state.SkipWithError(r.error.c_str());
                return;
            }
            pair[record ? 1 : 0] = r;
        }
        turn = !turn;
        mainRatios.push_back(pair[1].mainThreadSeconds / pair[0].mainThreadSeconds);
        cpuRatios.push_back(pair[1].cpuSeconds / pair[0].cpuSeconds);
        wallRatios.push_back(pair[1].wallSeconds / pair[0].wallSeconds);
        mainPlain += pair[0].mainThreadSeconds;
        mainRecorded += pair[1].mainThreadSeconds;
    }
    const double n = static_cast<double>(mainRatios.size());
    state.counters["main_ratio_median"] = bench::median(mainRatios);
    state.counters["cpu_ratio_median"] = bench::median(cpuRatios);
    state.counters["wall_ratio_median"] = bench::median(wallRatios);
    state.counters["main_ms_plain"] = mainPlain / n * 1e3;
    state.counters["main_ms_recorded"] = mainRecorded / n * 1e3;
    state.SetLabel("quest " + quest + (laterLaunch ? ", a later launch" : ", the first launch"));
}

// A minute of desktop-style play on the main menu: every frame a measured frame time and a
// finger moving on the screen, a key now and then; the recording's size.
void BM_DesktopMinuteSize(benchmark::State& state) {
    double kb = 0;
    for (auto _ : state) {
        ScratchProfile profile;
        HostOptions o;
        o.dataDir = dataDir();
        o.profileDir = profile.path;
        o.followWallClock = true;
        GameHost host(o);
        RunRecorder* rec = RunRecorder::start(host, {});
        std::string error;
        if (!rec || !host.boot("", error)) {
            state.SkipWithError("the game did not boot");
            return;
        }
        Input& in = host.runtime().input();
        std::mt19937 jitter(7);
        for (int f = 0; f < 3600; ++f) {
            const float x = 400 + static_cast<float>(f % 400);
            in.addTouch({0, {x, 300}, {1, 0}, f == 0 ? TouchPhase::Began : TouchPhase::Moved});
            if (f % 120 == 0) in.keyTap("space");
            host.frame(0.0160f + 0.0000025f * static_cast<float>(jitter() % 1000));
        }
        rec->finish(0);
        kb = static_cast<double>(std::filesystem::file_size(rec->file())) / 1024.0;
    }
    state.counters["KB_per_min"] = kb;
}

// The recorder's two biggest single costs: the data version at the start (every file read on
// a first launch; on a later one only the files whose size or time changed since the cache
// an earlier launch left), and the state hash of the level scene: of every live object every
// 240th frame, of the objects that may move every 60th between.
void BM_DataVersion(benchmark::State& state) {
    const bool laterLaunch = state.range(0) != 0;
    ScratchProfile profile;
    const auto cache = profile.path / "cache" / "data-version.txt";
    if (laterLaunch) replay::dataVersion(dataDir(), cache);
    for (auto _ : state) {
        if (!laterLaunch) {
            state.PauseTiming();
            std::filesystem::remove(cache);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(replay::dataVersion(dataDir(), cache));
    }
    state.SetLabel(laterLaunch ? "a later launch" : "the first launch");
}

void BM_LevelStateHash(benchmark::State& state) {
    ScratchProfile profile;
    HostOptions o;
    o.dataDir = dataDir();
    o.profileDir = profile.path;
    GameHost host(o);
    std::string error;
    if (!host.boot("", error)) {
        state.SkipWithError("the game did not boot");
        return;
    }
    AutoplayBot bot(host.runtime(), kFrame, [&host] { host.frame(kFrame); });
    if (!bot.setUp(MissionId::quest(4), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t objects = 0;
    host.runtime().forEachObject([&](GameObject*) { ++objects; });
    const bool moving = state.range(0) != 0;
    replay::StateHasher hasher;
    hasher.full(host.runtime());
    for (auto _ : state)
        benchmark::DoNotOptimize(moving ? hasher.moving(host.runtime()) : hasher.full(host.runtime()));
    state.counters["objects"] = static_cast<double>(objects);
    state.SetLabel(moving ? "the moving objects" : "every live object");
}

}  // namespace

BENCHMARK(BM_DataVersion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStateHash)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordingCost)->ArgsProduct({{2, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_RecordedLaunch)->ArgsProduct({{2, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(BM_DesktopMinuteSize)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
