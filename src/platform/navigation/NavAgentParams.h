#pragma once
// Size and movement of one crowd agent. Lengths in metres, time in seconds.

namespace scope {

struct NavAgentParams {
    float radius = 0.4f;           // m, at most NavCrowdSettings::maxAgentRadius
    float height = 1.8f;           // m
    float speed = 3.5f;            // m/s, top walking speed
    float acceleration = 8.0f;     // m/s^2
    float arrivalDistance = 0.1f;  // m; closer than this to the destination counts as arrived
    int avoidanceQuality = 1;      // 0 (cheapest) .. 3 (smoothest) sampling of local avoidance
};

}  // namespace scope
