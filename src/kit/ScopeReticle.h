#pragma once
// Shows its UI only in one view: through the scope (showWhenScoped: the rifle's reticle, the
// hold-breath button) or in the open view (the plain crosshair); hidden, it takes no taps. It fades the CanvasGroup on its object
// in or out each frame from the player's scope state, so mission control's own switching of
// the same objects (the HUD going on and off) stays as it is.
#include "platform/Runtime.h"

namespace scope {

class CanvasGroup;
class PlayerController;

class ScopeReticle : public Behaviour {
    SCOPE_COMPONENT(ScopeReticle, Behaviour)
public:
    bool showWhenScoped = true;
    Ref<PlayerController> player;  // found in the scene if unset

    static void describe(TypeBuilder<ScopeReticle>& t);
    void Start() override;
    void Update() override;

private:
    bool seenThroughPlayersEyes(const PlayerController* p);
    bool blocks_ = true;  // whether its group takes taps when shown
};

}  // namespace scope
