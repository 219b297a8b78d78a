// A level loaded again with the same geometry and settings reuses its mesh, from memory or
// from disk.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "NavTestScenes.h"
#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshFile.h"
#include "support/TempDir.h"

namespace scope {
namespace {

// Geometry no other test builds, so process-wide counters move only because of this test.
NavGeometry uniqueYard(float offset) {
    // Works on its own copy and moves vertices and obstacles together, so the yard keeps its
    // shape. Each test passes a different offset, from 1000 to 5000, which gives each its own
    // hash.
    NavGeometry g = navtest::wallYard();
    for (Vec3& v : g.vertices) v.x += offset;
    for (NavGeometry::Box& b : g.obstacles) b.center.x += offset;
    return g;
}

TEST(NavMeshCache, SameInputsBuildOnce) {
    const NavGeometry g = uniqueYard(1000.0f);
    // The counters belong to the whole process and other tests move them too, so only the
    // difference from these starting values means anything.
    const std::size_t builds = NavMeshCache::buildCount();
    const std::size_t hits = NavMeshCache::hitCount();
    auto first = NavMeshCache::get(g);
    const NavGeometry reloaded = uniqueYard(1000.0f);  // equal, but a different object
    auto second = NavMeshCache::get(reloaded);
    // The same object comes back, not an equal copy: the lookup goes by content, and the second
    // call counts as one hit and no build.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
    EXPECT_EQ(NavMeshCache::hitCount(), hits + 1);
    EXPECT_EQ(NavMeshCache::hashOf(g, {}), NavMeshCache::hashOf(reloaded, {}));
}

TEST(NavMeshCache, AnyChangedInputBuildsAgain) {
    const NavGeometry base = uniqueYard(2000.0f);
    auto original = NavMeshCache::get(base);
    // Each entry alters a single input, either in the geometry or in the settings, so a failure
    // names the input that the hash leaves out.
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
        // Checked apart from the build, because the hash also names the file on disk and decides
        // whether a stored mesh fits.
        EXPECT_NE(NavMeshCache::hashOf(g, s), NavMeshCache::hashOf(base, {})) << c.name;
        const std::size_t builds = NavMeshCache::buildCount();
        auto mesh = NavMeshCache::get(g, s);
        EXPECT_NE(mesh.get(), original.get()) << c.name;
        EXPECT_EQ(NavMeshCache::buildCount(), builds + 1) << c.name;
    }
    // Adding the variants must not have pushed out the first mesh: the unchanged inputs still find
    // it without a build.
    const std::size_t builds = NavMeshCache::buildCount();
    EXPECT_EQ(NavMeshCache::get(base).get(), original.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds);
}

TEST(NavMeshCache, FailedBuildIsNotCached) {
    const std::size_t builds = NavMeshCache::buildCount();
    const std::size_t size = NavMeshCache::size();
    // Tried twice, since a failure that had been stored would show only on the second call, as a
    // result instead of an exception. Neither the build count nor the size may move.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(NavMeshCache::get(NavGeometry{}), NavError);
    EXPECT_EQ(NavMeshCache::buildCount(), builds);
    EXPECT_EQ(NavMeshCache::size(), size);
}

TEST(NavMeshCache, ClearKeepsMeshesInUseAlive) {
    const NavGeometry g = uniqueYard(3000.0f);
    auto held = NavMeshCache::get(g);
    // Clearing drops only the cache's own share of each mesh; `held` keeps this one alive and
    // usable.
    NavMeshCache::clear();
    EXPECT_EQ(NavMeshCache::size(), 0u);
    EXPECT_TRUE(held->nearestPoint({3000 - 5, 0, -8}).has_value());
    const std::size_t builds = NavMeshCache::buildCount();
    // Comparing addresses is sound here because `held` still occupies the old one, so the new mesh
    // cannot happen to be placed there.
    EXPECT_NE(NavMeshCache::get(g).get(), held.get());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
}

// A store in a scratch folder whose log lines the test can read.
struct ScratchStore {
    test::TempDir dir;
    std::vector<std::string> lines;
    // Each call returns a new store over the same folder, so a later call finds the files of an
    // earlier one. The log callback keeps a pointer to this object, which must therefore outlive
    // the store and stay where it is.
    NavMeshStore store() {
        NavMeshStore s;
        s.cacheDir = dir.path() / "cache";
        s.log = [this](const std::string& l) { lines.push_back(l); };
        return s;
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

void flipByte(const std::filesystem::path& file, std::size_t at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    // XOR with a nonzero value changes the byte whatever it held. Reading moves the position on by
    // one, and a file stream needs a seek between reading and writing, hence the seekp before the
    // byte is put back.
    const char c = static_cast<char>(f.get() ^ 0x5a);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(c);
}

TEST(NavMeshCache, BuiltMeshIsKeptOnDiskAndADamagedCopyIsBuiltAgainWithALogLine) {
    NavMeshCache::clear();
    ScratchStore s;
    const NavGeometry g = uniqueYard(4000.0f);
    // The name follows from the hash, so the test can work out the path before the file exists.
    const auto file = NavMeshCache::cacheFile(s.store().cacheDir, NavMeshCache::hashOf(g, {}));
    const std::size_t builds = NavMeshCache::buildCount();
    const auto built = NavMeshCache::get(g, {}, s.store());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
    ASSERT_TRUE(std::filesystem::exists(file));

    // A new start of the game: the mesh comes from the file.
    NavMeshCache::clear();
    // With memory cleared and the file in place, the next call must raise the count of file loads
    // and leave the build count alone.
    const std::size_t loads = NavMeshCache::fileLoads();
    const auto loaded = NavMeshCache::get(g, {}, s.store());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
    EXPECT_EQ(NavMeshCache::fileLoads(), loads + 1);
    EXPECT_EQ(loaded->polygonCount(), built->polygonCount());
    // Saving a mesh and loading it back are normal events and leave no line in the log.
    EXPECT_TRUE(s.lines.empty());

    // Damaged on disk: built again, logged, and the file mended for the next start.
    NavMeshCache::clear();
    // The offset lies beyond the header, in the mesh data itself, so it is the checksum that has
    // to notice the change.
    flipByte(file, NavMeshFile::kHeaderSize + 300);
    const auto rebuilt = NavMeshCache::get(g, {}, s.store());
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 2);
    EXPECT_EQ(rebuilt->polygonCount(), built->polygonCount());
    EXPECT_TRUE(s.logged("Navigation mesh " + file.string() + " is damaged (checksum mismatch): built again"))
        << (s.lines.empty() ? "nothing logged" : s.lines.front());
    // Read directly from disk, because get would answer from memory and hide a file that was left
    // damaged.
    EXPECT_EQ(NavMeshFile::read(file, NavMeshCache::hashOf(g, {}), {}).status, NavMeshFile::Status::Loaded);
}

TEST(NavMeshCache, BakedMeshIsUsedOnlyForTheGeometryItWasMadeFrom) {
    NavMeshCache::clear();
    ScratchStore s;
    const NavGeometry baked = uniqueYard(5000.0f);
    NavMeshStore store = s.store();
    store.baked = s.dir.path() / "navmesh" / "Yard.navmesh";
    std::string error;
    // The hash written along with the mesh ties the file to this geometry; it is what get compares
    // later on.
    ASSERT_TRUE(NavMeshFile::write(store.baked,
                                   NavMeshFile::encode(*NavMeshBuilder().build(baked), NavMeshCache::hashOf(baked, {})),
                                   error))
        << error;

    // Taken after the mesh for the file was built, so that build cannot affect the comparison.
    const std::size_t builds = NavMeshCache::buildCount();
    EXPECT_NE(NavMeshCache::get(baked, {}, store), nullptr);
    EXPECT_EQ(NavMeshCache::buildCount(), builds);
    EXPECT_FALSE(std::filesystem::exists(store.cacheDir)) << "a baked mesh is not copied into the cache";

    // The level changed after baking: its own mesh is built, with a line for whoever baked.
    NavGeometry changed = baked;
    // Moving one obstacle by 2 m changes the hash, so the baked file no longer matches although it
    // is intact.
    changed.obstacles[0].center.z += 2.0f;
    const auto mesh = NavMeshCache::get(changed, {}, store);
    EXPECT_EQ(NavMeshCache::buildCount(), builds + 1);
    EXPECT_TRUE(s.logged("Yard.navmesh is stale (made from other geometry or settings): not used"));
    // Built without the cache as a reference. Equal tile bytes show that get returned the mesh of
    // the changed yard and not the baked one.
    const auto fresh = NavMeshBuilder().build(changed);
    const auto a = mesh->tileData(), b = fresh->tileData();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

}  // namespace
}  // namespace scope
