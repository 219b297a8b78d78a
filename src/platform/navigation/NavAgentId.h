#pragma once
// Handle of an agent in a NavCrowd. Handles of removed agents turn stale, never dangerous.
#include <cstdint>

namespace scope {

struct NavAgentId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names an agent
    bool valid() const { return generation != 0; }
    bool operator==(const NavAgentId&) const = default;
};

}  // namespace scope
