#include "mission/CameraSenstivityManager.h"

#include <cstdio>
#include <vector>

#include "kit/WeaponController.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(CameraSenstivityManager);

void CameraSenstivityManager::describe(TypeBuilder<CameraSenstivityManager>& t) {
    t.field("CameraZoom", &CameraSenstivityManager::CameraZoom).unit("degrees").range(1, 179)
        .field("SensitivitySlider", &CameraSenstivityManager::SensitivitySlider)
        .field("Sniper", &CameraSenstivityManager::Sniper);
    t.op("ChangeCameraZooming", &CameraSenstivityManager::ChangeCameraZooming);
}

void CameraSenstivityManager::applyZoom(float fieldOfView) {
    // The rifle object may hold one weapon controller per rifle, only the chosen one awake:
    // all of them take the zoom, so it holds whichever rifle is carried.
    GameObject* rifle = Sniper.get();
    if (!rifle) return;
    std::vector<WeaponController*> weapons;
    rifle->GetComponentsInChildren(weapons, true);
    for (WeaponController* w : weapons) w->zoomFieldOfView = fieldOfView;
}

void CameraSenstivityManager::Start() {
    StoredSettings& store = runtime().settings();
    store.SetFloat(keys::CameraZooming, kStartZoom);
    store.SetInt(keys::Set, 1);
    const float zoom = store.GetFloat(keys::CameraZooming);
    if (Slider* s = SensitivitySlider.get()) s->SetValue(zoom);
    CameraZoom = zoom;  // also when the slider already showed it and announced no change
    char line[48];
    std::snprintf(line, sizeof line, "Camera =%g", static_cast<double>(zoom));
    runtime().log().Log(line);
    applyZoom(zoom);
}

void CameraSenstivityManager::ChangeCameraZooming(Slider* slider) {
    if (!slider) return;
    CameraZoom = slider->value;
    applyZoom(CameraZoom);
}

}  // namespace scope
