#pragma once
// Private to the navigation module: the Detour objects behind NavMesh.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>

#include "platform/navigation/NavMesh.h"

namespace scope {

struct NavMesh::Impl {
    struct MeshDeleter {
        void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };

    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;  // walkable polygons carry flag kWalkFlag
    NavMeshSettings settings;
    std::size_t polygons = 0;
    Vec3 bmin, bmax;
    double buildSeconds = 0.0;

    // A mesh over one packed tile (from dtCreateNavMeshData or a file). Takes the tile, which
    // must come from dtAlloc, in every case; throws NavError naming `what` when Detour refuses it.
    static std::unique_ptr<Impl> adopt(unsigned char* tile, int size, const NavMeshSettings& settings,
                                       const char* what);

    static constexpr unsigned short kWalkFlag = 0x01;
    static constexpr int kMaxPathPolys = 1024;
    static constexpr int kMaxQueryNodes = 4096;
};

}  // namespace scope
