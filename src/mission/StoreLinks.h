#pragma once
// Store pages the level opens, as build configuration: the rating button opens this game's
// page, the in-level banner a sibling game's.
#include <string_view>

namespace scope {

struct StoreLinks {
    static constexpr std::string_view kThisGame = "https://store.example/apps/scopeline";
    static constexpr std::string_view kSiblingGame = "https://store.example/apps/vexmoor";
};

}  // namespace scope
