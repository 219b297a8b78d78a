#pragma once
// FNV-1a, 64 bit: the navigation module's key of build inputs and checksum of mesh files.
// Cheap; it guards against accidents (edited levels, damaged files), not against tampering.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/Math.h"

namespace scope {

class Fnv1a {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void value(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void f(float v) { value(v == 0.0f ? 0.0f : v); }  // -0 and +0 build the same mesh
    void v3(Vec3 v) {
        f(v.x);
        f(v.y);
        f(v.z);
    }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace scope
