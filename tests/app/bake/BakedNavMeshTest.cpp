// The navigation meshes shipped in data/navmesh are the ones the levels would build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "ShippedGame.h"
#include "platform/colliders/NavigationSystem.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"

namespace scope::test {
namespace {

// Loads each scene of the shipped build list with an empty mesh cache and tells from the cache's
// counters whether the mesh was read from its file or built. It then builds a mesh from the loaded
// scene's own geometry and compares polygons and path lengths. The counters must be read before
// the load, since only their change counts.
TEST(BakedNavMesh, EveryShippedLevelLoadsItsBakedMeshAndItEqualsAFreshBuild) {
    ShippedGame game;
    const HostOptions& o = game.options;
    Runtime& rt = game.rt;
    int levels = 0;
    for (const auto& [scene, file] : rt.buildList()) {
        NavMeshCache::clear();  // as in a new process
        const std::size_t builds = NavMeshCache::buildCount(), loads = NavMeshCache::fileLoads();
        rt.loadSceneNow(scene);
        NavigationSystem& nav = *NavigationSystem::of(rt);
        const NavGeometry geometry = nav.gatherGeometry();
        const auto baked = NavigationSystem::bakedMeshFile(o.dataDir, scene);
        // A scene without geometry needs no mesh, so it must have no baked file and does not count
        // as a level.
        if (geometry.indices.empty()) {
            EXPECT_FALSE(std::filesystem::exists(baked)) << scene << " has no walkable collider, and a left-over file";
            continue;
        }
        ++levels;
        EXPECT_EQ(NavMeshCache::buildCount(), builds) << scene << ": mesh built at load; bake it (scopeline-bake)";
        EXPECT_EQ(NavMeshCache::fileLoads(), loads + 1) << scene;
        EXPECT_FALSE(std::filesystem::exists(game.profile.path() / "cache" / "navmesh")) << scene;
        ASSERT_NE(nav.mesh(), nullptr) << scene;

        // Uses the loaded system's own settings, so different build parameters cannot explain a
        // mismatch.
        const auto fresh = NavMeshBuilder(nav.meshSettings).build(geometry);
        const NavMesh& loaded = *nav.mesh();
        EXPECT_EQ(loaded.polygonCount(), fresh->polygonCount()) << scene;
        const auto a = loaded.tileData(), b = fresh->tileData();
        // Given both ends, the comparison also fails when the lengths differ.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << scene << ": the polygons differ";
        // And so the same walks: between random points of the level, the same path lengths.
        std::mt19937 gen(11);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        auto r = [&] { return u(gen); };
        for (int i = 0; i < 20; ++i) {
            const auto from = fresh->randomPoint(r), to = fresh->randomPoint(r);
            ASSERT_TRUE(from && to) << scene;
            // Compared exactly, with no tolerance, as equal tile data should give equal results.
            EXPECT_EQ(loaded.pathLength(*from, *to), fresh->pathLength(*from, *to)) << scene << " path " << i;
        }
    }
    // Keeps the test from passing when the build list is empty or every scene was skipped.
    EXPECT_GT(levels, 0) << "no shipped level has a navigation mesh";
}

}  // namespace
}  // namespace scope::test
