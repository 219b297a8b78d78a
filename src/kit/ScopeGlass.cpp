#include "kit/ScopeGlass.h"

namespace scope {
SCOPE_REGISTER(ScopeGlass);

void ScopeGlass::describe(TypeBuilder<ScopeGlass>& t) {
    t.field("tint", &ScopeGlass::tint);
    t.field("vignetteFrom", &ScopeGlass::vignetteFrom).range(0, 1).field("vignette", &ScopeGlass::vignette).range(0, 1);
}

LensGlass ScopeGlass::shown(Runtime& rt) {
    // Asked every frame through the scope: the last one found is kept while it is shown, in
    // the game and scene it was found in.
    static uint64_t game = 0, scene = 0;
    static Ref<ScopeGlass> last;
    ScopeGlass* l = last.get();
    if (game != rt.launchSerial() || scene != rt.sceneLoads() || !l || !l->gameObject().activeInHierarchy()) {
        game = rt.launchSerial();
        scene = rt.sceneLoads();
        last = l = rt.FindObjectOfType<ScopeGlass>();
    }
    return l ? LensGlass{l->tint, l->vignetteFrom, l->vignette} : LensGlass{};
}

}  // namespace scope
