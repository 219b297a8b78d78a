#include "kit/ScopeReticle.h"

#include "kit/PlayerController.h"
#include "platform/media/Camera.h"
#include "platform/ui/CanvasGroup.h"

namespace scope {
SCOPE_REGISTER(ScopeReticle);

void ScopeReticle::describe(TypeBuilder<ScopeReticle>& t) {
    // After the player, which settles the scope state first.
    t.order(10);
    t.field("showWhenScoped", &ScopeReticle::showWhenScoped).field("player", &ScopeReticle::player);
}

void ScopeReticle::Start() {
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
    if (auto* group = GetComponent<CanvasGroup>()) blocks_ = group->blocksRaycasts;
    else runtime().log().Log("ScopeReticle on " + gameObject().name + " needs a CanvasGroup on the same object");
}

void ScopeReticle::Update() {
    auto* group = GetComponent<CanvasGroup>();
    if (!group) return;
    const PlayerController* p = player.get();
    bool scoped = p && p->zoomed;
    // Not over the bullet camera, the fly-in or the kill camera: they are not the player's eyes.
    bool shown = scoped == showWhenScoped && Camera::mainViewShown(runtime());
    group->alpha = shown ? 1.0f : 0.0f;
    // A control hidden this way (the hold-breath button) takes no taps.
    group->blocksRaycasts = shown && blocks_;
}

}  // namespace scope
