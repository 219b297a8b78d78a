#pragma once
// A trigger that arms another: any collider entering enables the box collider
// `triggerToActivate`.
#include "platform/Runtime.h"

namespace scope {

class BoxCollider;

class EdgeClimbTriggerActivate : public Behaviour {
    SCOPE_COMPONENT(EdgeClimbTriggerActivate, Behaviour)
public:
    Ref<BoxCollider> triggerToActivate;  // scene-set

    static void describe(TypeBuilder<EdgeClimbTriggerActivate>& t);
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace scope
