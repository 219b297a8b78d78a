#pragma once
// Builds a single-tile navigation mesh from level geometry. Every call really builds (about
// 0.3-0.6 s for a 200 x 200 m block at the default settings); NavMeshCache avoids repeats.
#include <memory>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSettings.h"

namespace scope {

class NavMeshBuilder {
public:
    explicit NavMeshBuilder(NavMeshSettings settings = {});

    const NavMeshSettings& settings() const { return settings_; }

    // Throws NavError naming the problem: empty or malformed geometry, settings out of
    // range, a level too large for one tile at this cell size, or nothing walkable.
    std::shared_ptr<NavMesh> build(const NavGeometry& geometry) const;

    // The checks build() runs before any work; throws NavError.
    static void validate(const NavGeometry& geometry, const NavMeshSettings& settings);

private:
    NavMeshSettings settings_;
};

}  // namespace scope
