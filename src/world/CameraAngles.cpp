/*
 * Switches between four camera objects and toggles slow motion, all through operations registered
 * for the scene. The four camera operations share one helper, which activates the chosen object
 * and deactivates the rest.
 */
#include "world/CameraAngles.h"

namespace scope {
SCOPE_REGISTER(CameraAngles);

void CameraAngles::describe(TypeBuilder<CameraAngles>& t) {
    t.field("cam1", &CameraAngles::cam1)
        .field("cam2", &CameraAngles::cam2)
        .field("cam3", &CameraAngles::cam3)
        .field("cam4", &CameraAngles::cam4)
        .field("crosshair", &CameraAngles::crosshair);
    t.op("OnEnableCam1", &CameraAngles::OnEnableCam1)
        .op("OnEnableCam2", &CameraAngles::OnEnableCam2)
        .op("OnEnableCam3", &CameraAngles::OnEnableCam3)
        .op("OnEnableCam4", &CameraAngles::OnEnableCam4)
        .op("TimeChange", &CameraAngles::TimeChange);
}

void CameraAngles::only(int which) {
    const Ref<GameObject>* cams[] = {&cam1, &cam2, &cam3, &cam4};
    // The argument counts from 1 and the array from 0: only(2) activates cams[1] and deactivates
    // the other three. Unset cameras are skipped.
    for (int i = 0; i < 4; ++i)
        if (GameObject* c = cams[i]->get()) c->SetActive(i + 1 == which);
}

void CameraAngles::OnEnableCam1() { only(1); }
void CameraAngles::OnEnableCam2() { only(2); }
void CameraAngles::OnEnableCam3() { only(3); }
void CameraAngles::OnEnableCam4() { only(4); }

void CameraAngles::TimeChange() {
    Time& t = runtime().time();
    // The comparison is exact, so a scale of 0.99 goes to 1, not to slow motion.
    t.setTimeScale(t.timeScale() == 1.0f ? kSlowMotion : 1.0f, "camera angles");
}

}  // namespace scope
