#pragma once
// The rifle scope's zoom: every level start resets it to a field of view of 7 degrees, and the
// zoom slider changes it for the rest of the scene (never stored).
#include "platform/Runtime.h"
#include "platform/ui/Slider.h"

namespace scope {

class CameraSenstivityManager : public Behaviour {
    SCOPE_COMPONENT(CameraSenstivityManager, Behaviour)
public:
    static constexpr float kStartZoom = 7.0f;  // degrees of field of view while scoped

    float CameraZoom = 30;  // last value of the zoom slider, degrees
    Ref<Slider> SensitivitySlider;  // the zoom slider
    Ref<GameObject> Sniper;         // the rifle (or the rifle set): its weapon controllers

    static void describe(TypeBuilder<CameraSenstivityManager>& t);

    void Start() override;
    void ChangeCameraZooming(Slider* slider);

private:
    void applyZoom(float fieldOfView);
};

}  // namespace scope
