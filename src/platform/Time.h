#pragma once
// Game time = unscaled frame time x time scale. Sums are kept in doubles so that thousands of
// 1/60 s steps do not drift.
#include <cstdint>
#include <string_view>

namespace scope {

struct Time {
    double time = 0;              // game seconds since start
    double unscaledTime = 0;      // real seconds since start
    float deltaTime = 0;          // game seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    uint64_t frameCount = 0;
    static constexpr float fixedDeltaTime = 0.02f;  // physics step, game seconds

    // Game seconds per real second; global, survives scene loads.
    float timeScale() const { return timeScale_; }
    // The one way to change it. `by` names who asked ("pause", "bullet time", "bullet
    // camera", ...; a string with static storage), so that whoever set a scale can later tell
    // whether it is still theirs.
    void setTimeScale(float scale, std::string_view by) {
        timeScale_ = scale;
        timeScaleBy_ = by;
    }
    std::string_view timeScaleSetBy() const { return timeScaleBy_; }

private:
    float timeScale_ = 1;
    std::string_view timeScaleBy_ = "start";
};

}  // namespace scope
