#pragma once
// The ending of the trap mission: swaps one set of scene objects for another and retunes one
// NPC (`female`). Mission control calls Kill when that mission's time runs out; the other two
// switches are for scene events.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class NpcController;

class FailAndKill : public Behaviour {
    SCOPE_COMPONENT(FailAndKill, Behaviour)
public:
    std::vector<Ref<GameObject>> bodiesToOff;  // deactivated first by every switch
    std::vector<Ref<GameObject>> bodiesToOn;   // then activated
    Ref<GameObject> female;                    // an NPC whose settings change

    static void describe(TypeBuilder<FailAndKill>& t);

    // Swaps the bodies and turns `female` to the hostile faction (1).
    void Kill();
    // Swaps the bodies and sends `female` running: run and walk speed 10 m/s.
    void SWITCH();
    // Only swaps the bodies.
    void SwitchFemale();

private:
    void swapBodies();
    NpcController* femaleController() const;
};

}  // namespace scope
