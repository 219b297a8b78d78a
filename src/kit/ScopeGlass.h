#pragma once
// The glass of a rifle's scope, on its reticle: the tint its coatings give the picture and how
// the picture darkens towards the rim. Each rifle's reticle carries its own, so every scope
// looks through its own glass; the renderer reads the lens of the reticle shown.
#include "platform/Runtime.h"

namespace scope {

// What the glass does to the picture; a scope without a lens of its own has this one.
struct LensGlass {
    // The glass's colour; alpha: how much of the picture it takes at the middle (0..1).
    Color tint{0.12f, 0.26f, 0.24f, 0.07f};
    float vignetteFrom = 0.62f;  // share of the lens radius where the darkening begins
    float vignette = 0.55f;      // how much of the picture is darkened at the rim (0..1)
};

class ScopeGlass final : public Component {
    SCOPE_COMPONENT(ScopeGlass, Component)
public:
    Color tint = LensGlass{}.tint;
    float vignetteFrom = LensGlass{}.vignetteFrom;
    float vignette = LensGlass{}.vignette;

    static void describe(TypeBuilder<ScopeGlass>& t);
    // The glass of the reticle shown in `rt`'s scene (the first lens on an active object).
    static LensGlass shown(Runtime& rt);
};

}  // namespace scope
