#pragma once
// Four fixed viewpoints, one active at a time, and a slow-motion toggle, for UI buttons.
#include "platform/Runtime.h"

namespace scope {

class CameraAngles : public Behaviour {
    SCOPE_COMPONENT(CameraAngles, Behaviour)
public:
    static constexpr float kSlowMotion = 0.3f;  // time scale of the slow motion

    // Scene-set.
    Ref<GameObject> cam1, cam2, cam3, cam4;
    Ref<GameObject> crosshair;  // nothing uses it

    static void describe(TypeBuilder<CameraAngles>& t);

    void OnEnableCam1();
    void OnEnableCam2();
    void OnEnableCam3();
    void OnEnableCam4();
    // Time scale 1 becomes the slow motion; any other (paused included) becomes 1.
    void TimeChange();

private:
    void only(int which);
};

}  // namespace scope
