#pragma once
// Small levels shared by the navigation tests.
#include <memory>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace scope::navtest {

// A 30 x 30 m yard (x, z in [-15, 15]) cut by a 3 m high wall along z = 0 from x = -15 to
// x = 10: the only way from south (z < 0) to north is the 5 m gap at the east end.
// A 3 x 3 m island floor east of the yard, 2 m beyond its edge, cannot be walked to.
// The mesh surface sits up to one cellHeight (0.1 m by default) above the real floor.
inline constexpr float kMeshHeightSlack = 0.11f;

inline constexpr float kWallEndX = 10.0f;
inline constexpr float kWallHalfThickness = 0.25f;
inline constexpr Vec3 kSouth{-5.0f, 0.0f, -8.0f};
inline constexpr Vec3 kNorth{-5.0f, 0.0f, 8.0f};
inline constexpr Vec3 kIsland{18.5f, 0.0f, 0.0f};

inline NavGeometry wallYard() {
    NavGeometry g;
    g.addGround(-15.0f, -15.0f, 15.0f, 15.0f);
    g.addGround(17.0f, -1.5f, 20.0f, 1.5f);
    g.addObstacle({(-15.0f + kWallEndX) * 0.5f, 1.5f, 0.0f},
                  {(kWallEndX + 15.0f) * 0.5f, 1.5f, kWallHalfThickness});
    return g;
}

inline const std::shared_ptr<NavMesh>& wallYardMesh() {
    static const std::shared_ptr<NavMesh> mesh = NavMeshBuilder().build(wallYard());
    return mesh;
}

}  // namespace scope::navtest
