#pragma once
// Parameters of a navigation mesh build. All lengths in metres, angles in degrees.
// Every field feeds the cache key, so changing any of them builds a new mesh.

namespace scope {

enum class NavPartition {
    Watershed,  // best polygon shapes, slowest; fine for one city block
    Monotone,   // fastest, long thin polygons
    Layers,     // between the two; handles overlapping floors well
};

struct NavMeshSettings {
    // Voxel size. 0.2 m x 0.1 m keeps a 200 x 200 m block well under a second while the
    // 0.4 m agent radius is still two cells, so corridors between obstacles stay accurate.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    float agentRadius = 0.4f;     // clearance kept from walls and obstacles
    float agentHeight = 1.8f;     // minimum headroom
    float agentMaxClimb = 0.4f;   // tallest step (kerb, stair) walked up or down
    float agentMaxSlope = 45.0f;  // steepest walkable incline, [0, 90)

    float minRegionArea = 0.32f;     // m^2; smaller isolated islands are dropped (8 cells)
    float mergeRegionArea = 0.8f;    // m^2; smaller regions merge into neighbours (20 cells)
    float maxEdgeLength = 12.0f;     // m; long border edges are split (0 = never)
    float maxEdgeError = 0.26f;      // m; how far simplified borders may stray (1.3 cells)
    int maxVertsPerPolygon = 6;      // 3..6
    float detailSampleDistance = 1.2f;  // m; height sampling step of the detail mesh (0 = off)
    float detailSampleMaxError = 0.1f;  // m; allowed height error of the detail mesh
    NavPartition partition = NavPartition::Watershed;

    bool operator==(const NavMeshSettings&) const = default;
};

}  // namespace scope
