#pragma once
// The player's health on the HUD: the label reads "HEALTH n" with the hit points left, and
// every hit flashes the screen red and the label with it, fading out over `flashSeconds` of
// game time, so no hit goes unseen (the pain sound is the player controller's own). At low
// health the label stays red.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class Image;
class PlayerController;
class Text;

class HealthDisplay : public Behaviour {
    SCOPE_COMPONENT(HealthDisplay, Behaviour)
public:
    Ref<PlayerController> player;  // found in the scene if unset
    Ref<Text> label;               // same object if unset
    Ref<Image> flash;              // a full-screen layer, clear between hits
    std::string prefix = "HEALTH ";
    float flashSeconds = 0.7f;
    float flashAlpha = 0.4f;            // the layer's alpha at the moment of a hit
    Color hitColor{1, 0.3f, 0.25f, 1};  // the label's colour at a hit, and at low health
    float lowHealth = 30;               // hit points at and below which the label stays red

    static void describe(TypeBuilder<HealthDisplay>& t);
    void Start() override;
    void Update() override;

    // 1 at a hit, fading to 0.
    float flashLevel() const { return flashSeconds > 0 ? flashLeft_ / flashSeconds : 0; }

private:
    float shown_ = -1;  // hit points the label reads; -1 before the first frame
    float flashLeft_ = 0;
    Color labelColor_{1, 1, 1, 1};  // the label's own colour
};

}  // namespace scope
