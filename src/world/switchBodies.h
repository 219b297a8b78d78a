#pragma once
// A scene-event switch: swaps one set of scene objects for another and sends the NPC
// `female` running at 10 m/s.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class switchBodies : public Behaviour {
    SCOPE_COMPONENT(switchBodies, Behaviour)
public:
    // What SWITCH gives `female`'s NPC controller: speeds in metres per second, animation
    // speeds as animator multipliers.
    static constexpr float kRunSpeed = 10, kRunAnimSpeed = 0.9f, kWalkSpeed = 10, kWalkAnimSpeed = 1;

    // Scene-set.
    std::vector<Ref<GameObject>> toOff;  // deactivated first
    std::vector<Ref<GameObject>> toOn;   // then activated
    Ref<GameObject> female;              // an NPC driven by the kit's NpcController

    static void describe(TypeBuilder<switchBodies>& t);
    void SWITCH();
};

}  // namespace scope
