// Headless speed of the autoplay bot on the level-mode mission with the most NPCs: simulated
// seconds per wall second (goal at least 100) and the process's peak resident memory (goal at
// most 64 MB). Each iteration plays the whole mission: the loading screen, the popups, the
// shots, the bullet-camera flights and the success sequence.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "kit/NpcController.h"

using namespace scope;

namespace {

constexpr float kFrame = 1.0f / 60;  // the headless runner's default frame, unscaled seconds

// The game's data folder: $SCOPELINE_DATA, else the build's, else the one beside this file.
std::filesystem::path dataDir() {
    if (const char* d = std::getenv("SCOPELINE_DATA")) return d;
#ifdef SCOPELINE_DATA_DIR
    return SCOPELINE_DATA_DIR;
#else
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
#endif
}

// A profile folder of its own, removed at the end.
struct ScratchProfile {
    std::filesystem::path path;
    ScratchProfile() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("scopeline-bench-autoplay-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~ScratchProfile() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Game {
    ScratchProfile profile;
    std::unique_ptr<GameHost> host;
    std::unique_ptr<AutoplayBot> bot;
    bool ok = false;
    std::string error;

    Game() {
        HostOptions o;
        o.dataDir = dataDir();
        o.profileDir = profile.path;
        host = std::make_unique<GameHost>(o);
        if (!host->boot("", error)) return;
        bot = std::make_unique<AutoplayBot>(host->runtime(), kFrame, [this] { host->frame(kFrame); });
        ok = true;
    }
};

// The mission whose play starts with the most live NPCs (ties: the lowest quest number).
MissionId busiestMission(Game& g, int& npcs) {
    MissionId best = MissionId::quest(0);
    npcs = -1;
    for (int q = 0; q < MissionId::kQuests; ++q) {
        std::string error;
        if (!g.bot->setUp(MissionId::quest(q), error) || !g.bot->startPlay(error)) continue;
        int n = 0;
        for (NpcController* c : g.host->runtime().FindObjectsOfType<NpcController>()) n += c->enabled() ? 1 : 0;
        if (n > npcs) {
            npcs = n;
            best = MissionId::quest(q);
        }
    }
    return best;
}

double peakResidentMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

// Resident memory now (VmRSS of /proc/self/status), 0 where the system has no such file.
double residentMegabytesNow() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

void BM_AutoplayBusiestMission(benchmark::State& state) {
    Game g;
    if (!g.ok) {
        state.SkipWithError(("the game did not boot: " + g.error).c_str());
        return;
    }
    int npcs = 0;
    const MissionId mission = busiestMission(g, npcs);
    Runtime& rt = g.host->runtime();
    double simulated = 0, game = 0, wall = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        const double unscaled0 = rt.time().unscaledTime, game0 = rt.time().time;
        const auto t0 = std::chrono::steady_clock::now();
        MissionReport r = g.bot->play(mission);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += rt.time().unscaledTime - unscaled0;
        game += rt.time().time - game0;
        ++played;
        won += r.won() ? 1 : 0;
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(mission.label() + ", " + std::to_string(npcs) + " NPCs at the start of play");
    // Simulated seconds: the frames stepped times their unscaled length. Game seconds are
    // fewer: the bullet camera runs the game at 2 % speed near its target.
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    // After the mission, with the level scene still loaded: what play itself keeps.
    state.counters["rss_after_MB"] = residentMegabytesNow();
    state.counters["missions_won"] = played > 0 ? static_cast<double>(won) / played : 0;
}

}  // namespace

BENCHMARK(BM_AutoplayBusiestMission)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
