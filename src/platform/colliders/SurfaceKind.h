#pragma once
// What a collider is made of, as a shot sees it: it picks the impact's effect, its sound and
// whether a hole stays. Scenes set it per collider ("surface"); "auto" lets the game choose
// from the object (see kit/Surfaces.h).
#include <cstdint>
#include <string_view>

#include "platform/Reflection.h"

namespace scope {

enum class SurfaceKind : uint8_t { Auto, Concrete, Glass, Metal, Wood, Ground, Body };

}  // namespace scope

SCOPE_ENUM_NAMES(scope::SurfaceKind, {"auto", scope::SurfaceKind::Auto}, {"concrete", scope::SurfaceKind::Concrete},
                 {"glass", scope::SurfaceKind::Glass}, {"metal", scope::SurfaceKind::Metal},
                 {"wood", scope::SurfaceKind::Wood}, {"ground", scope::SurfaceKind::Ground},
                 {"body", scope::SurfaceKind::Body});

namespace scope {

// The scene name of a kind ("concrete", "body", ...).
constexpr std::string_view surfaceName(SurfaceKind k) {
    for (auto& [n, e] : EnumNames<SurfaceKind>::names)
        if (e == k) return n;
    return "auto";
}

}  // namespace scope
