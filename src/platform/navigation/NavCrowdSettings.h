#pragma once
// Limits and search ranges of one NavCrowd.
#include "platform/Math.h"

namespace scope {

struct NavCrowdSettings {
    int maxAgents = 128;
    float maxAgentRadius = 1.0f;  // m; sizes the neighbour grid
    // How far from a requested point the mesh is searched (half sizes of a box, metres).
    Vec3 placementHalfExtents{2.0f, 4.0f, 2.0f};    // addAgent, warp
    Vec3 destinationHalfExtents{5.0f, 5.0f, 5.0f};  // setDestination
    // update() splits long frames into steps of at most this (s) so agents cannot cut
    // corners after a hitch; at most maxSubSteps steps, any time beyond is dropped.
    float maxTimeStep = 0.1f;
    int maxSubSteps = 10;
};

}  // namespace scope
