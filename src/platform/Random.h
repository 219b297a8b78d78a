#pragma once
// The one seeded random generator: a headless run with the same seed and inputs repeats exactly.
#include <cstdint>
#include <random>

namespace scope {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // Uniform in [0, 1].
    float value() { return static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(engine_)); }
    // Uniform float in [min, max].
    float Range(float min, float max) { return min + (max - min) * value(); }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace scope
