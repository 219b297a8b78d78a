#pragma once
// Opaque handle of a rigid body in a PhysicsWorld. A default-constructed BodyId means "no body"
// (a static collider); a removed body's handle goes stale and never aliases a newer body.
#include <cstdint>

namespace scope {

struct BodyId {
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    uint32_t index = kNoIndex;
    uint32_t generation = 0;

    constexpr bool isSet() const { return index != kNoIndex; }
    constexpr bool operator==(const BodyId&) const = default;
    constexpr auto operator<=>(const BodyId&) const = default;
};

}  // namespace scope
