#pragma once
// The shot's answer on the HUD: every shot of the player's rifle that strikes a person shows
// the `marker` (a cross over the reticle) for `showSeconds` of real time, red for a head;
// the first head, neck or leg hit of each shot is announced by the scene's AchievementUI.
#include "platform/Runtime.h"

namespace scope {

class Text;

class HitMarker : public Behaviour {
    SCOPE_COMPONENT(HitMarker, Behaviour)
public:
    Ref<Text> marker;          // its object is shown and hidden
    float showSeconds = 0.35f;
    Color bodyColor{1, 1, 1, 1};
    Color headColor{1, 0.2f, 0.15f, 1};

    static void describe(TypeBuilder<HitMarker>& t);
    void Start() override;
    void Update() override;

    // Real seconds the marker still shows.
    float showing() const { return left_; }

private:
    int shots_ = 0;
    float left_ = 0;
};

}  // namespace scope
