#include "kit/ScopeReticle.h"

#include <algorithm>

#include "kit/PlayerController.h"
#include "platform/media/Camera.h"
#include "platform/media/Light.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace scope {
SCOPE_REGISTER(ScopeReticle);

void ScopeReticle::describe(TypeBuilder<ScopeReticle>& t) {
    // After the player, which settles the scope state first.
    t.order(10);
    t.field("showWhenScoped", &ScopeReticle::showWhenScoped).field("player", &ScopeReticle::player);
    t.field("nightColor", &ScopeReticle::nightColor);
}

void ScopeReticle::Start() {
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
    if (auto* group = GetComponent<CanvasGroup>()) blocks_ = group->blocksRaycasts;
    else runtime().log().Log("ScopeReticle on " + gameObject().name + " needs a CanvasGroup on the same object");
    if (nightColor.a <= 0) return;
    std::vector<Image*> images;
    gameObject().GetComponentsInChildren(images, true);
    // Only the dark strokes: a coloured aiming dot reads in any light.
    for (Image* i : images)
        if (std::max({i->color.r, i->color.g, i->color.b}) < 0.25f) painted_.push_back({i, i->color});
}

void ScopeReticle::Update() {
    auto* group = GetComponent<CanvasGroup>();
    if (!group) return;
    const PlayerController* p = player.get();
    bool scoped = p && p->zoomed;
    // Not over the bullet camera, the fly-in or the kill camera: they are not the player's eyes.
    bool shown = scoped == showWhenScoped && Camera::mainViewShown(runtime());
    group->alpha = shown ? 1.0f : 0.0f;
    if (shown && !wasShown_) colourForTheLight();  // the light is read each time it comes up
    wasShown_ = shown;
    // A control hidden this way (the hold-breath button) takes no taps.
    group->blocksRaycasts = shown && blocks_;
}

void ScopeReticle::colourForTheLight() {
    if (painted_.empty()) return;
    // The scene's sun as the renderer takes it: the last active light.
    float night = 0;
    for (Light* l : runtime().FindObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) night = l->night;
    for (Painted& p : painted_)
        if (Image* i = p.image.get())
            i->color = night > 0.5f ? Color{nightColor.r, nightColor.g, nightColor.b, p.dayColor.a} : p.dayColor;
}

}  // namespace scope
