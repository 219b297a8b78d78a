/*
 * Turns a packed Detour tile into a queryable mesh and answers nearest-point, path and
 * random-point requests on it. Impl::adopt builds the Detour mesh, the query object and the
 * polygon filter from the tile bytes, then copies the figures that the accessors return. The point
 * and path queries check their input, snap positions to polygons through that filter and work on
 * from the polygon references. A search that finds nothing gives an empty optional or a
 * default-constructed NavPath, while bad input throws NavError.
 */
#include "platform/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <cmath>

#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshImpl.h"

namespace scope {
namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void requireQueryInput(Vec3 p, Vec3 halfExtents, const char* what) {
    if (!finite(p)) throw NavError(std::string(what) + ": point is not finite");
    if (!finite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0)
        throw NavError(std::string(what) + ": search half extents must be finite and >= 0");
}

// Detour's random sampling takes a plain function pointer; this hands it the caller's
// generator for the duration of one call on this thread.
thread_local const std::function<float()>* tlRandom = nullptr;

// Needs tlRandom to be set, which randomPoint does around its Detour call. A result of -0.5 or NaN
// becomes 0, and 1.0 becomes 0.9999.
float randomTrampoline() {
    float r = (*tlRandom)();
    if (!(r >= 0.0f)) r = 0.0f;  // also catches NaN
    // Detour lands exactly on a polygon edge for values a hair below 1 and then fails to
    // find the height there; keep clear of it (costs nothing visible: 0.1 mm on 1 m).
    if (r > 0.9999f) r = 0.9999f;
    return r;
}

}  // namespace

// Takes ownership of `tile`, which must come from Detour's allocator: the two early failures free
// it by hand, and once init succeeds the mesh frees it because of DT_TILE_FREE_DATA. A later
// failure must therefore not free it again.
std::unique_ptr<NavMesh::Impl> NavMesh::Impl::adopt(unsigned char* tile, int size,
                                                   const NavMeshSettings& settings, const char* what) {
    auto fail = [&](const char* step) {
        throw NavError(std::string(what) + ": " + step + " failed");
    };
    auto impl = std::make_unique<Impl>();
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh) {
        dtFree(tile);
        fail("allocating the navigation mesh");
    }
    if (dtStatusFailed(impl->mesh->init(tile, size, DT_TILE_FREE_DATA))) {
        dtFree(tile);
        fail("initialising the navigation mesh");
    }
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), kMaxQueryNodes)))
        fail("initialising the navigation mesh query");
    // Detour passes a polygon when it shares a flag with the include mask, so a tile whose
    // polygons lack kWalkFlag would load but give no results.
    impl->filter.setIncludeFlags(kWalkFlag);
    impl->filter.setExcludeFlags(0);
    impl->settings = settings;
    const dtNavMesh& mesh = *impl->mesh;  // the public, const getTile
    const dtMeshHeader& h = *mesh.getTile(0)->header;
    impl->polygons = static_cast<std::size_t>(h.polyCount);
    impl->bmin = {h.bmin[0], h.bmin[1], h.bmin[2]};
    impl->bmax = {h.bmax[0], h.bmax[1], h.bmax[2]};
    return impl;
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
std::size_t NavMesh::polygonCount() const { return impl_->polygons; }
Vec3 NavMesh::boundsMin() const { return impl_->bmin; }
Vec3 NavMesh::boundsMax() const { return impl_->bmax; }
double NavMesh::buildSeconds() const { return impl_->buildSeconds; }

// The span points into memory owned by the Detour mesh, so it must not be used after this NavMesh
// is destroyed.
std::span<const std::uint8_t> NavMesh::tileData() const {
    const dtNavMesh& m = *impl_->mesh;
    const dtMeshTile* tile = m.getTile(0);
    if (!tile || !tile->data) return {};
    return {tile->data, static_cast<std::size_t>(tile->dataSize)};
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, Vec3 halfExtents) const {
    requireQueryInput(p, halfExtents, "NavMesh::nearestPoint");
    dtPolyRef ref = 0;
    Vec3 out;
    const dtStatus st =
        impl_->query->findNearestPoly(&p.x, &halfExtents.x, &impl_->filter, &ref, &out.x);
    // Detour reports success with reference 0 when the box holds no polygon, so the status alone
    // is not enough.
    if (dtStatusFailed(st) || ref == 0) return std::nullopt;
    return out;
}

NavPath NavMesh::findPath(Vec3 from, Vec3 to, Vec3 halfExtents) const {
    requireQueryInput(from, halfExtents, "NavMesh::findPath (from)");
    requireQueryInput(to, halfExtents, "NavMesh::findPath (to)");
    NavPath result;
    dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 start, end;
    q.findNearestPoly(&from.x, &halfExtents.x, &impl_->filter, &startRef, &start.x);
    q.findNearestPoly(&to.x, &halfExtents.x, &impl_->filter, &endRef, &end.x);
    if (startRef == 0 || endRef == 0) return result;

    std::vector<dtPolyRef> polys(Impl::kMaxPathPolys);
    int polyCount = 0;
    const dtStatus st = q.findPath(startRef, endRef, &start.x, &end.x, &impl_->filter,
                                   polys.data(), &polyCount, Impl::kMaxPathPolys);
    if (dtStatusFailed(st) || polyCount == 0) return result;

    // When the goal cannot be reached, Detour returns the corridor to the polygon nearest to it. A
    // corridor longer than the buffer also ends early, so both cases show up as a last polygon
    // other than endRef.
    const bool partial = polys[polyCount - 1] != endRef;
    if (partial) {
        // Walk to the closest point of the last polygon that could be reached.
        Vec3 closest;
        if (dtStatusSucceed(q.closestPointOnPoly(polys[polyCount - 1], &end.x, &closest.x, nullptr)))
            end = closest;
    }

    std::vector<Vec3> corners(Impl::kMaxPathPolys);
    int cornerCount = 0;
    // Pulls the polygon corridor tight into corner points, both ends included. They are written as
    // consecutive float triples, which relies on Vec3 being three packed floats.
    q.findStraightPath(&start.x, &end.x, polys.data(), polyCount, &corners[0].x, nullptr,
                       nullptr, &cornerCount, Impl::kMaxPathPolys);
    if (cornerCount == 0) return result;
    corners.resize(static_cast<std::size_t>(cornerCount));

    result.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    result.length = 0.0f;
    // Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7 m; a single corner leaves 0.
    for (std::size_t i = 1; i < corners.size(); ++i) result.length += distance(corners[i - 1], corners[i]);
    result.corners = std::move(corners);
    return result;
}

std::optional<float> NavMesh::pathLength(Vec3 from, Vec3 to, Vec3 halfExtents) const {
    NavPath p = findPath(from, to, halfExtents);
    if (p.status != NavPathStatus::Complete) return std::nullopt;
    return p.length;
}

std::optional<Vec3> NavMesh::randomPoint(const std::function<float()>& random01) const {
    if (!random01) throw NavError("NavMesh::randomPoint: no random function given");
    // Puts the previous generator back on every way out, including an exception from random01, so
    // that a nested call does not leave the outer one with a dangling pointer.
    struct Restore {
        const std::function<float()>* prev;
        ~Restore() { tlRandom = prev; }
    } restore{tlRandom};
    tlRandom = &random01;
    dtPolyRef ref = 0;
    Vec3 out;
    const dtStatus st = impl_->query->findRandomPoint(&impl_->filter, randomTrampoline, &ref, &out.x);
    if (dtStatusFailed(st) || ref == 0) return std::nullopt;
    return out;
}

}  // namespace scope
