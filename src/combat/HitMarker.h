#pragma once
// The shot's answer on the HUD: every shot of the player's rifle that strikes a person shows
// the `marker` (a cross over the reticle) for `showSeconds` of real time, red for a head;
// a head, neck or leg hit then calls what the scene binds to it (the announcement banner).
#include <vector>

#include "platform/Binding.h"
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
    std::vector<Binding> onHeadHit, onNeckHit, onLegHit;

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
