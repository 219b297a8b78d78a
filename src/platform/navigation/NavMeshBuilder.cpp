/*
 * Builds a single-tile navigation mesh from triangles and obstacle boxes by running Recast's voxel
 * pipeline and packing the result for Detour. The constructor checks the settings and build checks
 * the geometry, so the later steps can follow vertex indices without bounds checks. Data then
 * moves through a chain of objects: triangle soup, solid voxels, open-space voxels, contours,
 * polygons and height detail. Failures throw NavError, with Recast's own message added where it
 * logged one. The finished tile goes to NavMesh::Impl::adopt, which makes it queryable.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshImpl.h"

namespace scope {
namespace {

// One tile of Detour addresses its vertices with 16 bits; the voxel grid is capped well below
// the point where the heightfield alone would need gigabytes.
constexpr long long kMaxGridCells = 4096LL * 4096LL;

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

[[noreturn]] void fail(const std::string& what) { throw NavError("NavMeshBuilder: " + what); }

std::string str(Vec3 v) {
    std::ostringstream s;
    s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return s.str();
}

// Keeps Recast's own error text so a failed step says why.
class BuildContext : public rcContext {
public:
    // Logging has to stay on, since rcContext calls doLog only while it is enabled; the timers are
    // not read here, so they are off.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

template <class T, void (*Free)(T*)>
struct RcDeleter {
    // The free function is a template argument, so each Recast object is released by its matching
    // call, also when a step throws halfway through build.
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Callers pass `pointer && rcCall(...)`, so a failed allocation and a failed call end here alike.
// A failed voxelising step reads "NavMeshBuilder: voxelising triangles failed", followed by
// Recast's text if there is any.
void step(bool ok, BuildContext& ctx, const char* what) {
    if (ok) return;
    std::string msg = std::string(what) + " failed";
    if (!ctx.lastError.empty()) msg += ": " + ctx.lastError;
    fail(msg);
}

// The 8 corners of an obstacle, bottom four first (in order around the footprint).
void boxCorners(const NavGeometry::Box& b, Vec3 out[8]) {
    const Quat r = Quat::angleAxis(b.yawDegrees, Vec3::up());
    const Vec3 h = b.halfExtents;
    const float sx[4] = {-1, 1, 1, -1};
    const float sz[4] = {-1, -1, 1, 1};
    // Corner i + 4 lies straight above corner i, because the yaw turns about +y. With half extents
    // (1, 2, 3) and no yaw, corner 0 is at centre + (-1, -2, -3) and corner 6 at centre + (1, 2,
    // 3).
    for (int i = 0; i < 4; ++i) {
        out[i] = b.center + r * Vec3{sx[i] * h.x, -h.y, sz[i] * h.z};
        out[i + 4] = b.center + r * Vec3{sx[i] * h.x, h.y, sz[i] * h.z};
    }
}

void validateSettings(const NavMeshSettings& s) {
    auto positive = [](float v, const char* name) {
        if (!(finite(v) && v > 0)) fail(std::string("setting ") + name + " must be > 0");
    };
    auto nonNegative = [](float v, const char* name) {
        if (!(finite(v) && v >= 0)) fail(std::string("setting ") + name + " must be >= 0");
    };
    positive(s.cellSize, "cellSize");
    positive(s.cellHeight, "cellHeight");
    nonNegative(s.agentRadius, "agentRadius");
    positive(s.agentHeight, "agentHeight");
    nonNegative(s.agentMaxClimb, "agentMaxClimb");
    if (!(finite(s.agentMaxSlope) && s.agentMaxSlope >= 0 && s.agentMaxSlope < 90))
        fail("setting agentMaxSlope must be in [0, 90) degrees");
    nonNegative(s.minRegionArea, "minRegionArea");
    nonNegative(s.mergeRegionArea, "mergeRegionArea");
    nonNegative(s.maxEdgeLength, "maxEdgeLength");
    nonNegative(s.maxEdgeError, "maxEdgeError");
    nonNegative(s.detailSampleDistance, "detailSampleDistance");
    nonNegative(s.detailSampleMaxError, "detailSampleMaxError");
    if (s.maxVertsPerPolygon < 3 || s.maxVertsPerPolygon > DT_VERTS_PER_POLYGON)
        fail("setting maxVertsPerPolygon must be in [3, " + std::to_string(DT_VERTS_PER_POLYGON) + "]");
    // Rounded up like walkableHeight in build: with cellHeight 0.1, a height of 0.25 counts as 3
    // cells and passes, while 0.2 counts as 2 and is refused.
    if (std::ceil(s.agentHeight / s.cellHeight) < 3)
        fail("setting agentHeight must be at least 3 cellHeight tall");

}

void validateGeometry(const NavGeometry& g) {
    // Obstacles alone are refused too, since their faces are not walkable and could give no floor.
    if (g.indices.empty()) fail("geometry is empty: no triangles to build a navigation mesh from");
    if (g.indices.size() % 3 != 0)
        fail("index count " + std::to_string(g.indices.size()) + " is not a multiple of 3");
    if (g.vertices.size() > static_cast<std::size_t>(INT_MAX / 3))
        fail("too many vertices (" + std::to_string(g.vertices.size()) + ")");
    for (std::size_t i = 0; i < g.vertices.size(); ++i)
        if (!finite(g.vertices[i])) fail("vertex " + std::to_string(i) + " is not finite");
    // This check is what lets build read g.vertices through the indices directly.
    for (std::size_t i = 0; i < g.indices.size(); ++i)
        if (g.indices[i] >= g.vertices.size())
            fail("triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(g.indices[i]) +
                 " but there are only " + std::to_string(g.vertices.size()) + " vertices");
    if (!g.walkable.empty() && g.walkable.size() != g.triangleCount())
        fail("walkable mask has " + std::to_string(g.walkable.size()) + " entries for " +
             std::to_string(g.triangleCount()) + " triangles");
    for (std::size_t i = 0; i < g.obstacles.size(); ++i) {
        const NavGeometry::Box& b = g.obstacles[i];
        if (!finite(b.center) || !finite(b.halfExtents) || !finite(b.yawDegrees) ||
            !(b.halfExtents.x > 0 && b.halfExtents.y > 0 && b.halfExtents.z > 0))
            fail("obstacle " + std::to_string(i) + " needs a finite centre and yaw and half extents > 0");
    }
}

}  // namespace

NavMeshBuilder::NavMeshBuilder(NavMeshSettings settings) : settings_(settings) {
    validateSettings(settings_);
}

// Runs the checks of the constructor and of build without building. The grid size and height
// limits are not covered, as build works them out later.
void NavMeshBuilder::validate(const NavGeometry& g, const NavMeshSettings& s) {
    validateSettings(s);
    validateGeometry(g);
}

std::shared_ptr<NavMesh> NavMeshBuilder::build(const NavGeometry& g) const {
    const auto started = std::chrono::steady_clock::now();
    const NavMeshSettings& s = settings_;
    validateGeometry(g);

    // Flatten the input and the obstacle boxes into one soup. Walkable triangles facing down
    // are flipped so the slope test treats them as floors whichever way they were authored.
    const std::size_t inputTris = g.triangleCount();
    std::vector<float> verts;
    verts.reserve((g.vertices.size() + 8 * g.obstacles.size()) * 3);
    for (Vec3 v : g.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris;
    tris.reserve((inputTris + 12 * g.obstacles.size()) * 3);
    std::vector<bool> wantWalk(inputTris, true);
    for (std::size_t t = 0; t < inputTris; ++t) {
        const int a = static_cast<int>(g.indices[t * 3]);
        int b = static_cast<int>(g.indices[t * 3 + 1]);
        int c = static_cast<int>(g.indices[t * 3 + 2]);
        wantWalk[t] = g.walkable.empty() || g.walkable[t] != 0;
        if (wantWalk[t]) {
            // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the normal is (0,-1,0), so b and c are
            // swapped and it becomes (0,1,0). Triangles flagged not walkable keep their winding,
            // as their slope result is discarded below.
            const Vec3 n = cross(g.vertices[b] - g.vertices[a], g.vertices[c] - g.vertices[a]);
            if (n.y < 0) std::swap(b, c);
        }
        tris.insert(tris.end(), {a, b, c});
    }
    for (const NavGeometry::Box& box : g.obstacles) {
        Vec3 c[8];
        boxCorners(box, c);
        const int base = static_cast<int>(verts.size() / 3);
        for (Vec3 v : c) verts.insert(verts.end(), {v.x, v.y, v.z});
        // Winding is irrelevant here: obstacle faces are never walkable.
        static const int faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6},
                                         {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                                         {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
        for (const auto& f : faces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
    }
    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is at least as tall and
    // wide as the settings say and climbs no higher. With cellHeight 0.1 and cellSize 0.2, a
    // height of 1.75 gives 18 cells, a climb of 0.45 gives 4 and a radius of 0.5 gives 3, which
    // keeps 0.6 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxEdgeError / s.cellSize;
    // Square metres become whole cells: an area of 2 at cellSize 0.5 is 2 / 0.25 = 8 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = s.maxVertsPerPolygon;
    // Stays in metres. Recast expects either 0, meaning no inner height samples, or at least 0.9
    // of a cell: at cellSize 0.5 a distance of 0.4 becomes 0, while 0.5 is kept.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0.0f : s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // cfg.height is the number of cells along z, not a vertical size.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    const Vec3 bmin{cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]};
    const Vec3 bmax{cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]};
    // Recast's voxeliser writes out of bounds on a grid without cells (e.g. a lone wall).
    if (cfg.width < 1 || cfg.height < 1)
        fail("no walkable surface: the geometry " + str(bmax - bmin) +
             " m covers less than one cell seen from above");
    // Widened before multiplying, since 60000 x 60000 cells would overflow int. The cap of 4096 x
    // 4096 cells is a square of 2048 m at cellSize 0.5.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells)
        fail("level " + str(bmax - bmin) + " m is too large for one tile at cellSize " +
             std::to_string(s.cellSize) + " m (" + std::to_string(cfg.width) + " x " +
             std::to_string(cfg.height) + " cells); raise cellSize");
    // Spans keep their heights in small bit fields counted in cellHeight units, and Recast clamps
    // what goes past RC_SPAN_MAX_HEIGHT, which would flatten the top of the level.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT)
        fail("level is " + std::to_string(cfg.bmax[1] - cfg.bmin[1]) +
             " m tall, more than cellHeight allows; raise cellHeight");

    BuildContext ctx;
    HeightfieldPtr solid(rcAllocHeightfield());
    step(solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                      cfg.cs, cfg.ch),
         ctx, "allocating the voxel grid");

    // Starts with no triangle walkable. Marking covers just the first inputTris entries, so the
    // obstacle faces appended after them stay blocking whatever their slope.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(),
                            static_cast<int>(inputTris), areas.data());
    // Has to follow the slope marking, which would set these triangles walkable again. They are
    // still voxelised below, so they block.
    for (std::size_t t = 0; t < inputTris; ++t)
        if (!wantWalk[t]) areas[t] = RC_NULL_AREA;
    step(rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb),
         ctx, "voxelising triangles");

    // Low steps are made walkable first, because this filter would otherwise undo the ledge
    // filter's work. The ledge filter then drops spans beside a fall higher than the climb, and
    // the last one drops spans with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    step(chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf),
         ctx, "compacting the voxel grid");
    solid.reset();

    // Obstacles clear the floor they enclose before erosion, so the agent radius is kept
    // from them even when their walls were too low to voxelise as blocking.
    for (const NavGeometry::Box& box : g.obstacles) {
        Vec3 c[8];
        boxCorners(box, c);
        float foot[12];
        for (int i = 0; i < 4; ++i) {
            foot[i * 3] = c[i].x;
            foot[i * 3 + 1] = c[i].y;
            foot[i * 3 + 2] = c[i].z;
        }
        // Clears floors inside the box's height range and leaves others: centre y 1 with half
        // height 1 clears from y 0 to 2, while a bridge at y 5 stays walkable.
        rcMarkConvexPolyArea(&ctx, foot, 4, box.center.y - box.halfExtents.y,
                             box.center.y + box.halfExtents.y, RC_NULL_AREA, *chf);
    }
    // Shrinks the floor by the agent's radius, so that path searches can treat the agent as a
    // point. A radius of 0 cells leaves nothing to shrink.
    if (cfg.walkableRadius > 0)
        step(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf), ctx, "keeping agent radius from walls");

    // Watershed is the one that needs a distance field first. Layers takes no merge size, so
    // mergeRegionArea has no effect there. The border size is 0 because a single tile has no
    // neighbours to overlap.
    switch (s.partition) {
        case NavPartition::Watershed:
            step(rcBuildDistanceField(&ctx, *chf), ctx, "building the distance field");
            step(rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea), ctx,
                 "building regions");
            break;
        case NavPartition::Monotone:
            step(rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea), ctx,
                 "building regions");
            break;
        case NavPartition::Layers:
            step(rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea), ctx, "building regions");
            break;
    }

    ContourPtr cset(rcAllocContourSet());
    step(cset && rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset), ctx,
         "tracing region contours");
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    step(pmesh && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh), ctx, "building polygons");
    // Recast reports success for an empty result, so this must be checked separately.
    if (pmesh->npolys == 0)
        fail("no walkable surface: every triangle is too steep, flagged not walkable, covered by "
             "an obstacle or too narrow for agentRadius " + std::to_string(s.agentRadius) + " m");
    // dtCreateNavMeshData refuses such a count too, but without saying why.
    if (pmesh->nverts >= 0xffff)
        fail("navigation mesh has " + std::to_string(pmesh->nverts) +
             " vertices, more than one tile holds; raise cellSize or maxEdgeError");
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    step(dmesh && rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *dmesh),
         ctx, "building the height detail mesh");
    // Kept until now because the detail mesh samples its heights from chf.
    chf.reset();
    cset.reset();

    // Detour's default filter rejects polygons without flags: mark every walkable one.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? NavMesh::Impl::kWalkFlag : 0;

    // Borrows the arrays of pmesh and dmesh, so both must live until dtCreateNavMeshData has
    // copied them. The zeroed fields leave out off-mesh links and put the tile at grid position 0,
    // 0.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) fail("packing the navigation mesh failed");

    // adopt owns `data` from here, also when it reports a failed step, so build must not free it.
    auto impl = NavMesh::Impl::adopt(data, dataSize, s, "NavMeshBuilder");
    impl->buildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return std::make_shared<NavMesh>(std::move(impl));
}

}  // namespace scope
