// The busiest level-mode mission played by the autoplay bot headless, from the command line
//     scopeline --headless --autoplay --quest N --profile EMPTY
// Each timed run is that command as a new process on an empty profile: the game boots, the
// bot taps through the menus, the level loads, the mission is played to its outcome and the
// run's recording is written, as a player or a test running it meets it. Figures:
//   - sim_s_per_wall_s: simulated seconds (the frames the run's recording counts, at its frame
//     rate) per wall second, the wall time taken from outside, from the start of the process
//     to its exit (goal: at least 150);
//   - peak_rss_MB: the process's peak resident memory (goal: at most 64 MB);
//   - unbaked_sim_s_per_wall_s and ratio_to_unbaked: a baseline run alternating with it, the
//     same command on a copy of the data without data/navmesh (the level builds its navigation
//     mesh, as it did before the meshes were baked);
//   - steady_sim_s_per_wall_s: the simulation alone, from a third process (this program
//     started again with --play-quest N) that times, inside itself, the frames that neither
//     prepare nor replace a scene (goal: at least 300).
// The busiest mission is the one whose play starts with the most live NPCs; this process finds
// it before timing by setting every mission up, which warms nothing the timed processes use.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Processes.h"
#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "kit/NpcController.h"

using namespace scope;
using namespace scope::bench;

namespace {

constexpr float kFrame = 1.0f / 60;  // the headless runner's default frame, unscaled seconds

// What a game needs to run: a fresh profile, the host and the bot.
struct Game {
    ScratchDir profile{"profile"};
    std::unique_ptr<GameHost> host;
    std::unique_ptr<AutoplayBot> bot;
    std::string error;

    // `step` runs one frame; the default steps the host.
    bool boot(const fs::path& data, std::function<void()> step = {}) {
        HostOptions o;
        o.dataDir = data;
        o.profileDir = profile.path();
        host = std::make_unique<GameHost>(o);
        if (!host->boot("", error)) return false;
        if (!step) step = [this] { host->frame(kFrame); };
        bot = std::make_unique<AutoplayBot>(host->runtime(), kFrame, std::move(step));
        return true;
    }
};

// The mission whose play starts with the most live NPCs (ties: the lowest quest number).
MissionId busiestMission(int& npcs, std::string& error) {
    Game g;
    MissionId best = MissionId::quest(0);
    npcs = -1;
    if (!g.boot(dataDir())) {
        error = g.error;
        return best;
    }
    for (int q = 0; q < MissionId::kQuests; ++q) {
        std::string e;
        if (!g.bot->setUp(MissionId::quest(q), e) || !g.bot->startPlay(e)) continue;
        int n = 0;
        for (NpcController* c : g.host->runtime().FindObjectsOfType<NpcController>()) n += c->enabled() ? 1 : 0;
        if (n > npcs) {
            npcs = n;
            best = MissionId::quest(q);
        }
    }
    return best;
}

// The timed process: plays one quest and prints
// "simulated S steady_simulated S steady_wall S won 0|1".
int playQuest(const fs::path& data, int quest) {
    struct Frame {
        double wall;
        uint64_t loadsAfter;
    };
    std::vector<Frame> frames;
    Game g;
    auto step = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        g.host->frame(kFrame);
        frames.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                          g.host->runtime().sceneLoads()});
    };
    if (!g.boot(data, step)) {
        std::cerr << "bench_autoplay: the game did not boot: " << g.error << '\n';
        return 1;
    }
    const uint64_t loadsAtBoot = g.host->runtime().sceneLoads();
    const MissionReport r = g.bot->play(MissionId::quest(quest));
    // A frame that replaced the scene, and the one before it (where an asynchronous load
    // reads its file), belong to the load, not to the simulation.
    std::vector<bool> loading(frames.size(), false);
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].loadsAfter != (i ? frames[i - 1].loadsAfter : loadsAtBoot)) {
            loading[i] = true;
            if (i) loading[i - 1] = true;
        }
    double steadyWall = 0, steadySim = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (!loading[i]) {
            steadyWall += frames[i].wall;
            steadySim += kFrame;
        }
    std::printf("simulated %.6f steady_simulated %.6f steady_wall %.6f won %d\n",
                g.host->runtime().time().unscaledTime, steadySim, steadyWall, r.won() ? 1 : 0);
    return 0;
}

// Simulated seconds of the run recorded in `profile`: the frames its end line counts at the
// frame rate its first line gives; 0 when there is no such recording.
double recordedSeconds(const fs::path& profile) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(profile / "replays", ec)) {
        std::ifstream in(entry.path());
        std::string first, line, last;
        std::getline(in, first);
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        const json head = json::parse(first, nullptr, false), end = json::parse(last, nullptr, false);
        if (head.is_discarded() || end.is_discarded() || !end.contains("end")) continue;
        const double fps = head.value("fps", 0.0), frames = end["end"].value("frames", 0.0);
        if (fps > 0) return frames / fps;
    }
    return 0;
}

// The command a player types, on a fresh profile.
struct CommandRun {
    ProcessRun process;
    double simulated = 0;
};

CommandRun runCommand(const fs::path& data, int quest) {
    ScratchDir profile("profile");
    CommandRun c;
    c.process = runProcess({SCOPELINE_PROGRAM, "--headless", "--autoplay", "--quest", std::to_string(quest), "--profile",
                            profile.path().string(), "--data", data.string()});
    c.simulated = recordedSeconds(profile.path());
    if (c.process.ok && c.simulated <= 0) {
        c.process.ok = false;
        c.process.error = "the mission left no recording to count its frames";
    }
    return c;
}

struct MissionRun {
    ProcessRun process;
    double simulated = 0, steadySimulated = 0, steadyWall = 0;
    bool won = false;
};

MissionRun playInNewProcess(const fs::path& data, int quest) {
    MissionRun m;
    m.process = runProcess({"/proc/self/exe", "--play-quest", std::to_string(quest), "--data", data.string()});
    std::istringstream in(m.process.out);
    std::string k1, k2, k3, k4;
    int won = 0;
    if (!(in >> k1 >> m.simulated >> k2 >> m.steadySimulated >> k3 >> m.steadyWall >> k4 >> won) && m.process.ok) {
        m.process.ok = false;
        m.process.error = "the mission process printed no figures";
    }
    m.won = won == 1;
    return m;
}

void BM_AutoplayBusiestMission(benchmark::State& state) {
    int npcs = 0;
    std::string error;
    const MissionId mission = busiestMission(npcs, error);
    if (npcs < 0) {
        state.SkipWithError(("no mission could be set up: " + error).c_str());
        return;
    }
    const UnbakedData unbaked;
    double sim = 0, wall = 0, steadySim = 0, steadyWall = 0, unbakedSim = 0, unbakedWall = 0, peak = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        const CommandRun a = runCommand(dataDir(), mission.number);
        const CommandRun b = runCommand(unbaked.path(), mission.number);
        const MissionRun steady = playInNewProcess(dataDir(), mission.number);
        for (const ProcessRun* r : {&a.process, &b.process, &steady.process})
            if (!r->ok) {
                state.SkipWithError(r->error.c_str());
                return;
            }
        state.SetIterationTime(a.process.wallSeconds);
        sim += a.simulated;
        wall += a.process.wallSeconds;
        steadySim += steady.steadySimulated;
        steadyWall += steady.steadyWall;
        unbakedSim += b.simulated;
        unbakedWall += b.process.wallSeconds;
        peak = std::max(peak, a.process.peakMB);
        won += steady.won ? 1 : 0;
        ++played;
    }
    state.SetLabel(mission.label() + ", " + std::to_string(npcs) + " NPCs at the start of play");
    state.counters["sim_s_per_wall_s"] = sim / wall;
    state.counters["steady_sim_s_per_wall_s"] = steadyWall > 0 ? steadySim / steadyWall : 0;
    state.counters["peak_rss_MB"] = peak;
    state.counters["unbaked_sim_s_per_wall_s"] = unbakedSim / unbakedWall;
    state.counters["ratio_to_unbaked"] = (sim / wall) / (unbakedSim / unbakedWall);
    state.counters["missions_won"] = played > 0 ? static_cast<double>(won) / played : 0;
}

}  // namespace

BENCHMARK(BM_AutoplayBusiestMission)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    if (argc >= 3 && !std::strcmp(argv[1], "--play-quest")) {
        const fs::path data = argc >= 5 && !std::strcmp(argv[3], "--data") ? fs::path(argv[4]) : dataDir();
        return playQuest(data, std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
