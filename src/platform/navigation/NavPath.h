#pragma once
// Result of a path query on a NavMesh, and the path state of a crowd agent.
#include <limits>
#include <vector>

#include "platform/Math.h"

namespace scope {

enum class NavPathStatus {
    None,      // no destination requested
    Pending,   // requested, still being searched
    Complete,  // reaches the destination
    Partial,   // destination unreachable: leads to the closest reachable point
    Failed,    // nothing on the mesh near the start or the destination
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Failed;
    std::vector<Vec3> corners;  // start, turning points, end (all on the mesh)
    float length = std::numeric_limits<float>::infinity();  // metres along corners
};

}  // namespace scope
