#pragma once
// Game time = unscaled frame time x time scale. Sums are kept in doubles so that thousands of
// 1/60 s steps do not drift.
#include <cstdint>

namespace scope {

struct Time {
    double time = 0;              // game seconds since start
    double unscaledTime = 0;      // real seconds since start
    float deltaTime = 0;          // game seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;          // global, survives scene loads
    uint64_t frameCount = 0;
    static constexpr float fixedDeltaTime = 0.02f;  // physics step, game seconds
};

}  // namespace scope
