#pragma once
// Process-wide cache of built navigation meshes, keyed by the geometry and the settings.
// Reloading a level with unchanged geometry hands back the mesh built the first time.
// Meshes stay cached (even when no scene uses them) until clear(). Thread-safe.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

namespace scope {

class NavMeshCache {
public:
    // The cached mesh for these inputs, building it on first use. Throws NavError like
    // NavMeshBuilder::build; a failed build caches nothing.
    static std::shared_ptr<const NavMesh> get(const NavGeometry& geometry,
                                              const NavMeshSettings& settings = {});

    // Key of the inputs: every vertex, index, walkable flag, obstacle and setting.
    static std::uint64_t hashOf(const NavGeometry& geometry, const NavMeshSettings& settings);

    static std::size_t buildCount();  // builds get() has run since start (never reset)
    static std::size_t hitCount();    // get() calls answered from the cache
    static std::size_t size();        // meshes held
    static void clear();              // drops the cache's references
};

}  // namespace scope
