// A level loaded again with the same geometry and settings reuses its mesh.
#include <gtest/gtest.h>

#include <functional>

#include "NavTestScenes.h"
#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshCache.h"

namespace scope {
namespace {

// Geometry no other test builds, so process-wide counters move only because of this test.
NavGeometry uniqueYard(float offset) {
    NavGeometry g = navtest::wallYard();
    for (Vec3& v : g.vertices) v.x += offset;
    for (NavGeometry::Box& b : g.obstacles) b.center.x += offset;
    return g;
}

TEST(NavMeshCache, SameInputsBuildOnce) {
    const NavGeometry g = uniqueYard(1000.0f);
    const std::size_t builds = NavMeshCache::buildCount();
    const std::size_t hits = NavMeshCache::hitCount();
    auto first = NavMeshCache::get(g);
    const NavGeometry reloaded = uniqueYard(1000.0f);  // equal, but a different object
    auto second = NavMeshCache::get(reloaded);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
    EXPECT_EQ(NavMeshCache::hitCount(), hits + 1);
    EXPECT_EQ(NavMeshCache::hashOf(g, {}), NavMeshCache::hashOf(reloaded, {}));
}

TEST(NavMeshCache, AnyChangedInputBuildsAgain) {
    const NavGeometry base = uniqueYard(2000.0f);
    auto original = NavMeshCache::get(base);
    struct Change {
        const char* name;
        std::function<void(NavGeometry&, NavMeshSettings&)> apply;
    };
    const Change changes[] = {
        {"vertex moved", [](NavGeometry& g, NavMeshSettings&) { g.vertices[0].z -= 1.0f; }},
        {"walkable flag", [](NavGeometry& g, NavMeshSettings&) { g.walkable = {1, 1, 0, 0}; }},
        {"obstacle added", [](NavGeometry& g, NavMeshSettings&) { g.addObstacle({2000, 1, 8}, {1, 1, 1}); }},
        {"obstacle turned", [](NavGeometry& g, NavMeshSettings&) { g.obstacles[0].yawDegrees = 1.0f; }},
        {"agent radius", [](NavGeometry&, NavMeshSettings& s) { s.agentRadius = 0.5f; }},
        {"cell size", [](NavGeometry&, NavMeshSettings& s) { s.cellSize = 0.25f; }},
        {"partition", [](NavGeometry&, NavMeshSettings& s) { s.partition = NavPartition::Monotone; }},
    };
    for (const Change& c : changes) {
        NavGeometry g = base;
        NavMeshSettings s;
        c.apply(g, s);
        EXPECT_NE(NavMeshCache::hashOf(g, s), NavMeshCache::hashOf(base, {})) << c.name;
        const std::size_t builds = NavMeshCache::buildCount();
        auto mesh = NavMeshCache::get(g, s);
        EXPECT_NE(mesh.get(), original.get()) << c.name;
        EXPECT_EQ(NavMeshCache::buildCount(), builds + 1) << c.name;
    }
    const std::size_t builds = NavMeshCache::buildCount();
    EXPECT_EQ(NavMeshCache::get(base).get(), original.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds);
}

TEST(NavMeshCache, FailedBuildIsNotCached) {
    const std::size_t builds = NavMeshCache::buildCount();
    const std::size_t size = NavMeshCache::size();
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(NavMeshCache::get(NavGeometry{}), NavError);
    EXPECT_EQ(NavMeshCache::buildCount(), builds);
    EXPECT_EQ(NavMeshCache::size(), size);
}

TEST(NavMeshCache, ClearKeepsMeshesInUseAlive) {
    const NavGeometry g = uniqueYard(3000.0f);
    auto held = NavMeshCache::get(g);
    NavMeshCache::clear();
    EXPECT_EQ(NavMeshCache::size(), 0u);
    EXPECT_TRUE(held->nearestPoint({3000 - 5, 0, -8}).has_value());
    const std::size_t builds = NavMeshCache::buildCount();
    EXPECT_NE(NavMeshCache::get(g).get(), held.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
}

}  // namespace
}  // namespace scope
