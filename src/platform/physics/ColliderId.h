#pragma once
// Opaque handle of a collider in a PhysicsWorld. A handle stays valid until the collider is
// removed; after that the slot may be reused with a new generation, so a stale handle never
// aliases a newer collider.
#include <cstdint>

namespace scope {

struct ColliderId {
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    uint32_t index = kNoIndex;
    uint32_t generation = 0;

    // True when the handle was ever issued; says nothing about whether it is still alive
    // (ask PhysicsWorld::contains for that).
    constexpr bool isSet() const { return index != kNoIndex; }
    constexpr bool operator==(const ColliderId&) const = default;
    constexpr auto operator<=>(const ColliderId&) const = default;
};

}  // namespace scope
