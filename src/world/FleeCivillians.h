#pragma once
// A trigger volume that sets a crowd running: the first character body part (a collider
// tagged "Flesh") that enters starts every civilian's path mover, sets their animators' bool
// "run", starts each civilian's panic cry on its own audio source, and switches the trigger's
// own object off so the crowd is set off once. `panic` does the same from a binding (a shot
// heard nearby).
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class FleeCivillians : public Behaviour {
    SCOPE_COMPONENT(FleeCivillians, Behaviour)
public:
    std::vector<Ref<GameObject>> paths;       // scene-set; each civilian's mover has its own path
    std::vector<Ref<GameObject>> Civillains;  // scene-set; each carries a PathMover and an Animator
    std::vector<AudioClipRef> panicSounds;    // cries, dealt to the civilians in turn; none: silent

    static void describe(TypeBuilder<FleeCivillians>& t);
    void OnTriggerEnter(Collider& other) override;
    // Sets the crowd off now, once; a civilian walking a patrol leaves it to run.
    void panic();
};

}  // namespace scope
