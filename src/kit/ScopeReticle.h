#pragma once
// Shows its UI only in one view: through the scope (showWhenScoped: the rifle's reticle, the
// hold-breath button) or in the open view (the plain crosshair); hidden, it takes no taps. It fades the CanvasGroup on its object
// in or out each frame from the player's scope state, so mission control's own switching of
// the same objects (the HUD going on and off) stays as it is.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class CanvasGroup;
class Image;
class PlayerController;

class ScopeReticle : public Behaviour {
    SCOPE_COMPONENT(ScopeReticle, Behaviour)
public:
    bool showWhenScoped = true;
    Ref<PlayerController> player;  // found in the scene if unset
    // The reticle's colour at night (alpha 0: its images keep their own colours). A black
    // reticle is lost against a dark street: once the scene's sun says it is night (its
    // `night` past half) every dark image below takes this colour, keeping its own opacity.
    Color nightColor{0, 0, 0, 0};

    static void describe(TypeBuilder<ScopeReticle>& t);
    void Start() override;
    void Update() override;

private:
    void colourForTheLight();
    bool blocks_ = true;  // whether its group takes taps when shown
    bool wasShown_ = false;
    struct Painted {
        Ref<Image> image;
        Color dayColor;
    };
    std::vector<Painted> painted_;
};

}  // namespace scope
