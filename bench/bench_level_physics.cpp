// Speed of the level's physics and navigation through the scene components.
//
// The level: a 200 x 200 m walkable ground, 30 static buildings (navigation obstacles), 20
// trigger volumes and 50 NPCs. Each NPC is a kinematic Rigidbody with a NavAgent on its
// root and five body-part colliders (head, torso, pelvis, two legs) on child objects.
// Goals per frame on the desktop build:
//   BM_PhysicsStep      one fixed step with every NPC moved          <= 0.3 ms
//   BM_Raycast1000      1,000 Physics::Raycast calls into the level  <= 2 us per ray
//                       (mix 0: aimed sniper shots, mix 1: eye-height sight lines; see rays())
//   BM_NavigationFrame  crowd update of the 50 walking NPCs          <= 0.2 ms
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/GameObject.h"
#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/NavAgent.h"
#include "platform/colliders/NavigationSystem.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/PhysicsSystem.h"

namespace scope::bench {

// Listens on the trigger volumes, so their events reach a real handler.
class VolumeCounter : public Behaviour {
    SCOPE_COMPONENT(VolumeCounter, Behaviour)
public:
    void OnTriggerEnter(Collider&) override { ++inside; }
    void OnTriggerExit(Collider&) override { --inside; }
    int inside = 0;
};
SCOPE_REGISTER(VolumeCounter);

namespace {

constexpr int kNpcs = 50;
constexpr int kVolumes = 20;
constexpr int kBuildings = 30;
constexpr float kGridStep = 30.0f;  // m between building centres
constexpr float kCircle = 4.0f;     // m, radius of the loop each NPC walks in the step bench

std::string v3(float x, float y, float z) {
    char b[96];
    std::snprintf(b, sizeof b, "[%.3f, %.3f, %.3f]", x, y, z);
    return b;
}

// NPC start points sit halfway between buildings, so none starts inside one.
Vec3 npcHome(int i) { return {-75.0f + kGridStep * 0.5f + kGridStep * float(i % 5), 0.0f, -75.0f + 15.0f * float(i / 5)}; }

std::string levelJson() {
    std::string o = "{\"objects\": [";
    o += R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [200, 1, 200], "walkable": true}}]})";
    for (int i = 0; i < kBuildings; ++i) {
        float x = -75.0f + kGridStep * float(i % 6), z = -75.0f + kGridStep * float(i / 6);
        o += ",{\"name\": \"Building" + std::to_string(i) + "\", \"position\": " + v3(x, 4, z) +
             ", \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"size\": [8, 8, 8]}}]}";
    }
    for (int i = 0; i < kVolumes; ++i) {
        // On the loop of NPC 2i, so volumes see regular enters and exits.
        Vec3 h = npcHome(2 * i);
        o += ",{\"name\": \"Volume" + std::to_string(i) + "\", \"position\": " + v3(h.x + kCircle, 1.5f, h.z) +
             ", \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"isTrigger\": true, \"size\": [3, 3, 3]}},"
             "{\"type\": \"VolumeCounter\"}]}";
    }
    for (int i = 0; i < kNpcs; ++i) {
        Vec3 h = npcHome(i);
        o += ",{\"name\": \"Npc" + std::to_string(i) + "\", \"position\": " + v3(h.x, 0, h.z) + R"(, "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "NavAgent"}], "children": [
            {"name": "Head", "position": [0, 1.65, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.12}}]},
            {"name": "Torso", "position": [0, 1.25, 0], "components": [
                {"type": "CapsuleCollider", "fields": {"radius": 0.22, "height": 0.7}}]},
            {"name": "Pelvis", "position": [0, 0.95, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": [0.35, 0.25, 0.25]}}]},
            {"name": "LegL", "position": [-0.1, 0.45, 0], "components": [
                {"type": "CapsuleCollider", "fields": {"radius": 0.09, "height": 0.85}}]},
            {"name": "LegR", "position": [0.1, 0.45, 0], "components": [
                {"type": "CapsuleCollider", "fields": {"radius": 0.09, "height": 0.85}}]}]})";
    }
    return o + "]}";
}

// The level loaded into a runtime with both systems installed; built once per program.
struct Level {
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
    PhysicsSystem* physics = nullptr;
    NavigationSystem* nav = nullptr;
    std::vector<GameObject*> npcs;

    Level() {
        dir = std::filesystem::temp_directory_path() / ("scopeline-bench-level-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({"start": "Level", "scenes": {"Level": "scenes/level.json"}})";
        std::ofstream(dir / "scenes" / "level.json") << levelJson();
        rt = std::make_unique<Runtime>(Runtime::Config{dir, 1}, std::make_unique<MemorySettings>());
        physics = &PhysicsSystem::install(*rt);
        nav = &NavigationSystem::install(*rt);
        rt->loadBuildList();
        rt->loadSceneNow("Level");
        for (int i = 0; i < kNpcs; ++i) npcs.push_back(rt->FindPath("/Npc" + std::to_string(i)));
    }
    ~Level() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Level& level() {
    static Level l;
    return l;
}

void BM_PhysicsStep(benchmark::State& state) {
    Level& l = level();
    // Each NPC walks its loop at 1.5 m/s, turning to face along it.
    const float dAngle = 1.5f * Time::fixedDeltaTime / kCircle;
    float angle = 0;
    for (auto _ : state) {
        angle += dAngle;
        for (int i = 0; i < kNpcs; ++i) {
            Vec3 h = npcHome(i);
            float a = angle + 0.3f * float(i);
            Transform& t = l.npcs[i]->transform();
            t.localPosition = {h.x + kCircle * std::cos(a), 0, h.z + kCircle * std::sin(a)};
            t.localRotation = Quat::euler(0, -a * kRadToDeg, 0);
        }
        l.physics->fixedStep(*l.rt, Time::fixedDeltaTime);
    }
    state.counters["colliders"] = double(l.physics->colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

struct Ray {
    Vec3 origin, direction;
    float maxDistance;  // m
};

// Mix 0, sniper shots: from perches at the level's edge, 25 m up, toward NPCs' bodies, spread
// so that some hit a body part and the rest a building or the ground; 400 m range.
// Mix 1, sight lines: from eye height (1.6 m) anywhere, in any direction, pitched -10..5
// degrees, 200 m range (as NPC sight checks do).
std::vector<Ray> rays(Level& l, int mix) {
    std::mt19937 rng(7);
    std::vector<Ray> out;
    if (mix == 0) {
        std::uniform_real_distribution<float> spread(-0.6f, 0.6f), height(0.3f, 1.9f);
        for (int i = 0; i < 1000; ++i) {
            Vec3 target = l.npcs[i % kNpcs]->transform().position() + Vec3{spread(rng), height(rng), spread(rng)};
            Vec3 origin{(i % 2 ? 95.0f : -95.0f), 25.0f, -95.0f + 0.19f * float(i)};
            out.push_back({origin, (target - origin).normalized(), 400.0f});
        }
    } else {
        std::uniform_real_distribution<float> pos(-80.0f, 80.0f), yaw(0.0f, 360.0f), pitch(-10.0f, 5.0f);
        for (int i = 0; i < 1000; ++i)
            out.push_back({{pos(rng), 1.6f, pos(rng)}, Quat::euler(pitch(rng), yaw(rng), 0) * Vec3::forward(), 200.0f});
    }
    return out;
}

void BM_Raycast1000(benchmark::State& state) {
    Level& l = level();
    l.physics->fixedStep(*l.rt, Time::fixedDeltaTime);
    const std::vector<Ray> shots = rays(l, int(state.range(0)));
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : shots) {
            RaycastHit hit;
            hits += Physics::Raycast(*l.rt, r.origin, r.direction, hit, r.maxDistance) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["hits_of_1000"] = hits;
    state.counters["per_ray"] = benchmark::Counter(double(state.iterations()) * 1000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raycast1000)->ArgName("mix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same rays straight into the physics world: what the component layer adds is the
// difference to BM_Raycast1000.
void BM_WorldRaycast1000(benchmark::State& state) {
    Level& l = level();
    l.physics->fixedStep(*l.rt, Time::fixedDeltaTime);
    const std::vector<Ray> shots = rays(l, int(state.range(0)));
    const PhysicsWorld& world = l.physics->world();
    for (auto _ : state)
        for (const Ray& r : shots) benchmark::DoNotOptimize(world.raycast(r.origin, r.direction, r.maxDistance));
    state.counters["per_ray"] = benchmark::Counter(double(state.iterations()) * 1000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldRaycast1000)->ArgName("mix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavigationFrame(benchmark::State& state) {
    Level& l = level();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> across(-90.0f, 90.0f);
    std::vector<NavAgent*> agents;
    for (GameObject* n : l.npcs) agents.push_back(n->GetComponent<NavAgent>());
    auto retarget = [&](bool all) {
        for (NavAgent* a : agents) {
            if (!all && a->velocity().sqrLength() > 0.01f) continue;
            for (int tries = 0; tries < 5 && !a->SetDestination({across(rng), 0, across(rng)}); ++tries) {}
        }
    };
    retarget(true);
    l.rt->time().deltaTime = 1.0f / 60;
    long frame = 0;
    for (auto _ : state) {
        l.nav->lateUpdate(*l.rt);
        if (++frame % 30 == 0) {
            // Agents that arrived get a new walk; not part of the frame being measured.
            state.PauseTiming();
            retarget(false);
            state.ResumeTiming();
        }
    }
    int walking = 0;
    for (NavAgent* a : agents) walking += a->velocity().sqrLength() > 0.01f ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["on_mesh"] = double(l.nav->agentCount());
}
BENCHMARK(BM_NavigationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scope::bench

BENCHMARK_MAIN();
