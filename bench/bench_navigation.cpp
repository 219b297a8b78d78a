// Navigation costs on a 200 x 200 m grid city: one crowd step of 50 walking agents (goal:
// under 0.2 ms per frame), the mesh build (goal: under 1 s) and a cross-town path query.
// Link with scopeline_navigation and benchmark::benchmark_main.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace {

using scope::Vec3;

constexpr float kHalfSize = 100.0f;  // m, the block spans [-100, 100] on x and z
constexpr float kPitch = 25.0f;      // m from one street centre line to the next
constexpr float kStreet = 8.0f;      // m street width between buildings

// Ground, 8 x 8 buildings of varying height and some parked cars at odd angles.
scope::NavGeometry gridCity() {
    scope::NavGeometry g;
    g.addGround(-kHalfSize, -kHalfSize, kHalfSize, kHalfSize);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> height(6.0f, 30.0f);
    const float half = (kPitch - kStreet) * 0.5f;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const float cx = -kHalfSize + kPitch * (static_cast<float>(i) + 0.5f);
            const float cz = -kHalfSize + kPitch * (static_cast<float>(j) + 0.5f);
            const float h = height(rng);
            g.addObstacle({cx, h * 0.5f, cz}, {half, h * 0.5f, half});
            // A car along the kerb east of each building, slightly skewed.
            g.addObstacle({cx + half + 1.5f, 0.75f, cz}, {0.9f, 0.75f, 2.2f},
                          static_cast<float>(i * 8 + j) * 7.0f);
        }
    }
    return g;
}

const std::shared_ptr<scope::NavMesh>& cityMesh() {
    static const std::shared_ptr<scope::NavMesh> mesh = scope::NavMeshBuilder().build(gridCity());
    return mesh;
}

// A point in the middle of a street (a street line on x or z, anywhere along it).
Vec3 streetPoint(std::mt19937& rng) {
    std::uniform_int_distribution<int> line(0, 8);
    std::uniform_real_distribution<float> along(-kHalfSize + 2.0f, kHalfSize - 2.0f);
    std::bernoulli_distribution alongX(0.5);
    const float street = -kHalfSize + kPitch * static_cast<float>(line(rng));
    const float clamped = std::clamp(street, -kHalfSize + 2.0f, kHalfSize - 2.0f);
    return alongX(rng) ? Vec3{along(rng), 0.0f, clamped} : Vec3{clamped, 0.0f, along(rng)};
}

void BM_Crowd50Agents(benchmark::State& state) {
    scope::NavCrowd crowd(cityMesh());
    std::mt19937 rng(42);
    std::vector<scope::NavAgentId> agents;
    for (int i = 0; i < 50; ++i) {
        agents.push_back(crowd.addAgent(streetPoint(rng)));
        crowd.setDestination(agents.back(), streetPoint(rng));
    }
    constexpr float kFrame = 1.0f / 60.0f;
    // Let every agent get its first path and reach walking speed before timing.
    for (int i = 0; i < 120; ++i) crowd.update(kFrame);

    for (auto _ : state) {
        crowd.update(kFrame);
        // What the game's AI does: a new errand once one is done (rare, cheap).
        for (scope::NavAgentId a : agents)
            if (crowd.hasArrived(a)) crowd.setDestination(a, streetPoint(rng));
    }
    int walking = 0;
    for (scope::NavAgentId a : agents) walking += crowd.velocity(a).length() > 0.5f ? 1 : 0;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_Crowd50Agents)->Unit(benchmark::kMicrosecond);

void BM_BuildCity200m(benchmark::State& state) {
    const scope::NavGeometry city = gridCity();
    const scope::NavMeshBuilder builder;
    std::size_t polys = 0;
    for (auto _ : state) {
        auto mesh = builder.build(city);
        polys = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = static_cast<double>(polys);
}
BENCHMARK(BM_BuildCity200m)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathAcrossCity(benchmark::State& state) {
    const scope::NavMesh& mesh = *cityMesh();
    const Vec3 from{-kHalfSize + 2.0f, 0.0f, -kHalfSize + 2.0f};
    const Vec3 to{kHalfSize - 2.0f, 0.0f, kHalfSize - 2.0f};
    for (auto _ : state) benchmark::DoNotOptimize(mesh.pathLength(from, to));
}
BENCHMARK(BM_PathAcrossCity)->Unit(benchmark::kMicrosecond);

}  // namespace
