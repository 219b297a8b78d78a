#pragma once
// Starts the gaming services on its first frame, then asks the second analytics service which
// consents are still needed (the answer is discarded). A consent-check error from either step
// is written to the debug log and ends the start-up quietly; any other error ends the routine
// with that error, which the runtime reports as an unhandled routine error. Nothing in the
// game waits for this: events are sent whether or not it has finished or succeeded.
#include "platform/Runtime.h"

namespace scope {

class AsyncResult;

class InitWithDefault : public Behaviour {
    SCOPE_COMPONENT(InitWithDefault, Behaviour)
public:
    void Start() override;

private:
    Routine startServices();
    // True to go on after a step that ended well; false after a logged consent-check error.
    // Throws any other error into the routine.
    bool settle(const AsyncResult& step);
};

}  // namespace scope
