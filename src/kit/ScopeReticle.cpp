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
    bool shown = scoped == showWhenScoped && seenThroughPlayersEyes(p);
    group->alpha = shown ? 1.0f : 0.0f;
    // A control hidden this way (the hold-breath button) takes no taps.
    group->blocksRaycasts = shown && blocks_;
}

// The bullet camera, the fly-in and the kill camera are not the player's eyes: no reticle
// over their view.
bool ScopeReticle::seenThroughPlayersEyes(const PlayerController* p) {
    const GameObject* eyes = p ? p->cameraObject.get() : nullptr;
    const Camera* cam = Camera::current(runtime());  // the one drawing the view
    if (!eyes || !cam) return true;
    for (const GameObject* o = &cam->gameObject(); o; o = o->parent())
        if (o == eyes) return true;
    return false;
}

}  // namespace scope
