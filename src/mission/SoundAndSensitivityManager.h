#pragma once
// Applies the stored look sensitivity and level volume when the level starts and follows the
// settings sliders. Nothing is stored here: the settings OK button of the in-level controller
// stores `Sensitivity` and `Volume`; values not confirmed are lost with the scene.
#include "platform/Runtime.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Slider.h"

namespace scope {

class LookController;

class SoundAndSensitivityManager : public Behaviour {
    SCOPE_COMPONENT(SoundAndSensitivityManager, Behaviour)
public:
    // Written on the first start of an empty store.
    static constexpr float kDefaultSensitivity = 3.0f;
    static constexpr float kDefaultVolume = 1.0f;

    float Sensitivity = 1.5f;  // last value of the sensitivity slider
    Ref<Slider> SensitivitySlider;
    Ref<GameObject> fpsCamera;  // carries the kit's look controller
    float Volume = 1.0f;        // last value of the volume slider, 0..1
    Ref<Slider> VolumeSlider;
    Ref<AudioSource> audioSource;  // the source whose volume is controlled

    static void describe(TypeBuilder<SoundAndSensitivityManager>& t);

    void Start() override;
    void ChangeMouseSensitivity(Slider* slider);
    void ChangeVolume(Slider* slider);

private:
    LookController* look() const;
    void applySensitivity(float value);
};

}  // namespace scope
