#pragma once
// Removes the dead body it sits on once it has been enabled for stayTime seconds of game time.
// Does nothing while disabled; the count starts again each time it is enabled.
#include "platform/Runtime.h"

namespace scope {

class BodyRemover : public Behaviour {
    SCOPE_COMPONENT(BodyRemover, Behaviour)
public:
    float stayTime = 15;  // seconds of game time
    bool removeParent = false;  // remove the parent object instead (bodies under a holder)

    static void describe(TypeBuilder<BodyRemover>& t);
    void OnEnable() override { elapsed_ = 0; }
    void Update() override;
    float elapsed() const { return elapsed_; }

private:
    float elapsed_ = 0;
    bool removed_ = false;
};

}  // namespace scope
