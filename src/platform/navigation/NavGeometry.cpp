#include "platform/navigation/NavGeometry.h"

namespace scope {

void NavGeometry::pushFlag(bool isWalkable) {
    // The mask stays empty (meaning "all walkable") until the first blocking triangle.
    const std::size_t before = triangleCount() - 1;
    if (walkable.empty() && isWalkable) return;
    if (walkable.size() < before) walkable.resize(before, 1);
    walkable.push_back(isWalkable ? 1 : 0);
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c, bool isWalkable) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    pushFlag(isWalkable);
}

void NavGeometry::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool isWalkable) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    pushFlag(isWalkable);
    indices.insert(indices.end(), {base, base + 2, base + 3});
    pushFlag(isWalkable);
}

void NavGeometry::addGround(float minX, float minZ, float maxX, float maxZ, float y) {
    // Wound so the face normal points +y, the side the voxeliser treats as a floor.
    addQuad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ});
}

void NavGeometry::addObstacle(Vec3 center, Vec3 halfExtents, float yawDegrees) {
    obstacles.push_back({center, halfExtents, yawDegrees});
}

}  // namespace scope
