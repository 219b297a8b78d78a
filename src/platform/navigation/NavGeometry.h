#pragma once
// Input of a navigation mesh build: the level's triangle soup plus obstacle boxes.
//
// Walkable surfaces: every triangle flagged walkable (all of them when `walkable` is empty)
// is walked on when its slope is below NavMeshSettings::agentMaxSlope. Floors are accepted
// whichever way they were wound: a walkable triangle facing down is flipped before the slope
// test. Triangles flagged not walkable still block (walls, roofs, props).
//
// Closed solids such as buildings are hollow to the voxeliser: ground triangles running under
// them would leave a walkable island inside. Give such solids as `obstacles` instead (or cut
// the ground beneath them): an obstacle blocks and also clears any walkable floor it encloses.
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace scope {

struct NavGeometry {
    // A solid box, rotated about +y by yawDegrees (same sense as Quat::angleAxis).
    struct Box {
        Vec3 center;
        Vec3 halfExtents;  // metres, each > 0
        float yawDegrees = 0.0f;
        bool operator==(const Box&) const = default;
    };

    std::vector<Vec3> vertices;          // metres, +y up
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<std::uint8_t> walkable;  // one per triangle (0 = blocks only); empty = all walkable
    std::vector<Box> obstacles;

    std::size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return indices.empty() && obstacles.empty(); }

    // Appends one triangle / a quad (a, b, c, d in order around its edge).
    void addTriangle(Vec3 a, Vec3 b, Vec3 c, bool isWalkable = true);
    void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool isWalkable = true);
    // A flat walkable rectangle at height y spanning [minX, maxX] x [minZ, maxZ].
    void addGround(float minX, float minZ, float maxX, float maxZ, float y = 0.0f);
    void addObstacle(Vec3 center, Vec3 halfExtents, float yawDegrees = 0.0f);

    bool operator==(const NavGeometry&) const = default;

private:
    // Materialises the walkable mask so a later not-walkable triangle can be recorded.
    void pushFlag(bool isWalkable);
};

}  // namespace scope
