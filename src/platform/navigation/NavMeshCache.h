#pragma once
// Process-wide cache of built navigation meshes, keyed by the geometry and the settings.
// Reloading a level with unchanged geometry hands back the mesh built the first time.
// Meshes stay cached (even when no scene uses them) until clear(). Thread-safe.
//
// Given a NavMeshStore, a mesh not yet in memory comes from disk before it is built: first
// the level's baked file shipped with the game, then the machine's cache folder. A mesh
// built here is written to the cache folder, so the next start of the game loads it. Files
// are checked (NavMeshFile): a stale or damaged one is logged and passed over, never used.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

namespace scope {

// Where meshes are kept between runs; every part may be left empty.
struct NavMeshStore {
    std::filesystem::path baked;     // the level's mesh shipped with the game; only read
    std::filesystem::path cacheDir;  // meshes built on this machine, one file per key
    std::function<void(const std::string&)> log;  // a stale or damaged file, a failed write
};

class NavMeshCache {
public:
    // The cached mesh for these inputs, building it on first use. Throws NavError like
    // NavMeshBuilder::build; a failed build caches nothing.
    static std::shared_ptr<const NavMesh> get(const NavGeometry& geometry,
                                              const NavMeshSettings& settings = {});
    static std::shared_ptr<const NavMesh> get(const NavGeometry& geometry, const NavMeshSettings& settings,
                                              const NavMeshStore& store);

    // The cache folder's file for a key: <cacheDir>/<key as 16 hex digits>.navmesh.
    static std::filesystem::path cacheFile(const std::filesystem::path& cacheDir, std::uint64_t key);

    // Key of the inputs: every vertex, index, walkable flag, obstacle and setting.
    static std::uint64_t hashOf(const NavGeometry& geometry, const NavMeshSettings& settings);

    static std::size_t buildCount();  // builds get() has run since start (never reset)
    static std::size_t hitCount();    // get() calls answered from the cache
    static std::size_t fileLoads();   // meshes get() took from a file (never reset)
    static std::size_t size();        // meshes held
    static void clear();              // drops the cache's references
};

}  // namespace scope
