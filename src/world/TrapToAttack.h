#pragma once
// A trap that springs when the player walks in (a collider tagged "Player"): its level
// objects come on at once and its trap objects go off 0.5 s of game time later. Each entry
// springs it again.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class TrapToAttack : public Behaviour {
    SCOPE_COMPONENT(TrapToAttack, Behaviour)
public:
    static constexpr double kTrapOffDelay = 0.5;  // seconds of game time

    // Scene-set.
    bool TrapAttack = false;  // nothing uses it
    std::vector<Ref<GameObject>> lvlObjects;   // activated when the trap springs
    std::vector<Ref<GameObject>> TrapObjects;  // deactivated 0.5 s later

    static void describe(TypeBuilder<TrapToAttack>& t);
    void OnTriggerEnter(Collider& other) override;

private:
    Routine trapObjectsOff();
};

}  // namespace scope
