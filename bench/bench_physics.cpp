// Physics world cost in a typical level: 50 NPCs whose five body parts are kinematic colliders
// moved every step, 20 trigger volumes, a ground slab and a few dozen static boxes.
// Goals: one step <= 0.3 ms, one raycast <= 2 us (eye-height sight lines and aimed sniper shots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace scope;

constexpr float kDt = 0.02f;
constexpr int kNpcs = 50;
constexpr int kPartsPerNpc = 5;

struct Part {
    ColliderId id;
    Vec3 offset;  // from the NPC's root, metres
};

struct Npc {
    Vec3 centre;     // of the circle it walks, metres
    float radius;    // metres
    float phase;     // radians
    float speed;     // radians per second
    Part parts[kPartsPerNpc];
};

struct Level {
    PhysicsWorld world;
    std::vector<Npc> npcs;
    float time = 0;

    Level() {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> pos(-80.0f, 80.0f);

        ColliderDesc ground;
        ground.shape = ColliderShape::box({100, 0.5f, 100});
        ground.position = {0, -0.5f, 0};
        world.addCollider(ground);

        for (int i = 0; i < 36; ++i) {
            ColliderDesc box;
            box.shape = ColliderShape::box({1.5f, 1.5f + float(i % 4), 1.5f});
            box.position = {pos(rng), 1.5f, pos(rng)};
            box.rotation = Quat::angleAxis(float(i * 17), Vec3::up());
            box.layer = 1;
            world.addCollider(box);
        }

        std::vector<Vec3> triggerSpots;
        for (int i = 0; i < 20; ++i) {
            ColliderDesc trig;
            trig.shape = ColliderShape::box({3, 2, 3});
            trig.position = {pos(rng), 2, pos(rng)};
            trig.isTrigger = true;
            trig.layer = 2;
            world.addCollider(trig);
            triggerSpots.push_back(trig.position);
        }

        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int n = 0; n < kNpcs; ++n) {
            Npc npc;
            // Most NPCs patrol around a trigger volume so the trigger path is exercised.
            Vec3 spot = triggerSpots[n % triggerSpots.size()];
            npc.centre = {spot.x, 0, spot.z};
            npc.radius = 2.0f + 4.0f * unit(rng);
            npc.phase = 6.2831853f * unit(rng);
            npc.speed = 1.5f / npc.radius;  // 1.5 m/s walk
            const Vec3 offsets[kPartsPerNpc] = {
                {0, 1.2f, 0}, {0, 1.75f, 0}, {0.15f, 0.45f, 0}, {-0.15f, 0.45f, 0}, {0.35f, 1.3f, 0.1f}};
            for (int p = 0; p < kPartsPerNpc; ++p) {
                ColliderDesc d;
                if (p == 0) d.shape = ColliderShape::box({0.25f, 0.35f, 0.15f});  // torso
                else if (p == 1) d.shape = ColliderShape::capsule(0.12f, 0.3f);    // head
                else d.shape = ColliderShape::capsule(0.09f, 0.9f);                // legs, arm
                d.position = npc.centre + offsets[p];
                d.layer = 3;
                d.userData = uint64_t(n * kPartsPerNpc + p);
                RigidBodyDesc kin;
                kin.type = BodyType::Kinematic;
                npc.parts[p].id = world.addCollider(d);
                npc.parts[p].offset = offsets[p];
                world.addBody(npc.parts[p].id, kin);
            }
            npcs.push_back(npc);
        }
        moveNpcs();
        world.step(kDt);
    }

    void moveNpcs() {
        for (Npc& npc : npcs) {
            float a = npc.phase + npc.speed * time;
            Vec3 root = npc.centre + Vec3{std::cos(a), 0, std::sin(a)} * npc.radius;
            Quat facing = Quat::angleAxis(-a * kRadToDeg, Vec3::up());
            for (const Part& p : npc.parts)
                world.setTransform(p.id, root + facing * p.offset, facing);
        }
    }

    void step() {
        time += kDt;
        moveNpcs();
        world.step(kDt);
    }
};

void BM_PhysicsStep50Npcs(benchmark::State& state) {
    Level level;
    size_t triggerEvents = 0;
    for (auto _ : state) {
        level.step();
        triggerEvents += level.world.triggerEvents().size();
    }
    state.counters["trigger_events_per_step"] =
        benchmark::Counter(double(triggerEvents) / double(state.iterations()));
}
BENCHMARK(BM_PhysicsStep50Npcs)->Unit(benchmark::kMicrosecond);

void BM_Raycast1000(benchmark::State& state) {
    Level level;
    // Eye-height rays in random directions, as NPC sight checks and shots do.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-80.0f, 80.0f), angle(0.0f, 360.0f),
        pitch(-10.0f, 5.0f);
    struct Ray {
        Vec3 origin, direction;
    };
    std::vector<Ray> rays(1000);
    for (Ray& r : rays) {
        r.origin = {pos(rng), 1.6f, pos(rng)};
        r.direction = Quat::euler(pitch(rng), angle(rng), 0) * Vec3::forward();
    }
    size_t hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            auto hit = level.world.raycast(r.origin, r.direction, 200.0f);
            hits += hit.has_value();
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["per_ray"] = benchmark::Counter(
        double(state.iterations()) * double(rays.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_ratio"] =
        benchmark::Counter(double(hits) / (double(state.iterations()) * double(rays.size())));
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMicrosecond);

// Sniper shots: from perches 25 m up at the level's edge toward the NPCs' bodies, spread by up to
// 0.6 m so some hit a body part and the rest a box or the ground behind; 400 m range.
void BM_AimedRaycast1000(benchmark::State& state) {
    Level level;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-0.6f, 0.6f), height(-0.9f, 0.7f);
    struct Ray {
        Vec3 origin, direction;
    };
    std::vector<Ray> rays(1000);
    for (size_t i = 0; i < rays.size(); ++i) {
        const Npc& npc = level.npcs[i % level.npcs.size()];
        Vec3 torso = level.world.pose(npc.parts[0].id)->position;
        Vec3 target = torso + Vec3{spread(rng), height(rng), spread(rng)};
        Vec3 origin{i % 2 ? 95.0f : -95.0f, 25.0f, -95.0f + 0.19f * float(i)};
        rays[i] = {origin, (target - origin).normalized()};
    }
    size_t bodyHits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            auto hit = level.world.raycast(r.origin, r.direction, 400.0f);
            bodyHits += hit && hit->body.isSet();
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["per_ray"] = benchmark::Counter(
        double(state.iterations()) * double(rays.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["body_hit_ratio"] =
        benchmark::Counter(double(bodyHits) / (double(state.iterations()) * double(rays.size())));
}
BENCHMARK(BM_AimedRaycast1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
