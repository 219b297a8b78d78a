#pragma once
// A built navigation mesh (one tile) and the point/path queries the game needs.
// Built by NavMeshBuilder, usually obtained through NavMeshCache. Immutable once built.
// Queries reuse one internal search buffer: call them from one thread (the game thread).
// Heights: the voxelised surface lies up to one cellHeight (0.1 m by default) above the real
// floor, so points from the mesh float by that much; ground visuals on physics if it shows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Math.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavPath.h"

namespace scope {

class NavMesh {
public:
    // Default search box around a query point: 2 m sideways, 4 m up and down.
    static constexpr Vec3 kSearchHalfExtents{2.0f, 4.0f, 2.0f};

    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& settings() const;
    std::size_t polygonCount() const;
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    double buildSeconds() const;  // wall time the build took

    // Closest point on the mesh within halfExtents of p; nullopt when none is that close.
    std::optional<Vec3> nearestPoint(Vec3 p, Vec3 halfExtents = kSearchHalfExtents) const;

    // Shortest path; both ends snap to the mesh within halfExtents first.
    NavPath findPath(Vec3 from, Vec3 to, Vec3 halfExtents = kSearchHalfExtents) const;
    // Length in metres of a complete path; nullopt when the destination is unreachable.
    std::optional<float> pathLength(Vec3 from, Vec3 to,
                                    Vec3 halfExtents = kSearchHalfExtents) const;

    // A point drawn uniformly by area over the whole mesh. random01 must return values in
    // [0, 1) (out-of-range values are clamped); it is called several times per sample, the
    // same number each time for the same mesh, so a seeded generator gives repeatable points.
    std::optional<Vec3> randomPoint(const std::function<float()>& random01) const;

    // The packed tile the mesh was made from, as NavMeshFile stores it.
    std::span<const std::uint8_t> tileData() const;

private:
    // NavCrowd drives the same Detour mesh; Recast/Detour types stay out of headers.
    friend class NavCrowd;
    Impl& impl() const { return *impl_; }

    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
