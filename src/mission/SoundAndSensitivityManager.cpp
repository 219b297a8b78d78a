/*
 * Carries the look sensitivity and the volume from the store to the sliders, the look controller
 * and the audio source. Start does this once, and the two Change handlers repeat the last step
 * whenever a slider moves. The fields Sensitivity and Volume hold the latest slider values for
 * whoever confirms the settings. The store is written here only to put the defaults in place.
 */
#include "mission/SoundAndSensitivityManager.h"

#include "kit/LookController.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(SoundAndSensitivityManager);

void SoundAndSensitivityManager::describe(TypeBuilder<SoundAndSensitivityManager>& t) {
    t.field("Sensitivity", &SoundAndSensitivityManager::Sensitivity).atLeast(0)
        .field("SensitivitySlider", &SoundAndSensitivityManager::SensitivitySlider)
        .field("fpsCamera", &SoundAndSensitivityManager::fpsCamera)
        .field("Volume", &SoundAndSensitivityManager::Volume).range(0, 1)
        .field("VolumeSlider", &SoundAndSensitivityManager::VolumeSlider)
        .field("audioSource", &SoundAndSensitivityManager::audioSource);
    t.op("ChangeMouseSensitivity", &SoundAndSensitivityManager::ChangeMouseSensitivity)
        .op("ChangeVolume", &SoundAndSensitivityManager::ChangeVolume);
}

LookController* SoundAndSensitivityManager::look() const {
    GameObject* cam = fpsCamera.get();
    return cam ? cam->GetComponent<LookController>() : nullptr;
}

// Both fields of the look controller get the same value, so they must be changed together. Without
// a camera or look controller nothing is applied.
void SoundAndSensitivityManager::applySensitivity(float value) {
    if (LookController* l = look()) {
        l->sensitivityAmount = value;
        l->sensitivity = value;
    }
}

void SoundAndSensitivityManager::Start() {
    StoredSettings& store = runtime().settings();
    // Set marks a store that already has its values. Writing it along with the defaults keeps
    // later starts from overwriting the player's choice.
    if (store.GetInt(keys::Set) == 0) {
        store.SetFloat(keys::MouseSensitivity, kDefaultSensitivity);
        store.SetFloat(keys::VolumeLevel, kDefaultVolume);
        store.SetInt(keys::Set, 1);
    }
    const float sensitivity = store.GetFloat(keys::MouseSensitivity);
    const float volume = store.GetFloat(keys::VolumeLevel);
    // Setting a slider calls its change handler, which takes the value into the fields. A
    // slider already showing the stored value announces no change, so the fields are taken
    // from the sliders afterwards as well: confirming the settings must store what they show.
    if (Slider* s = SensitivitySlider.get()) {
        s->SetValue(sensitivity);
        Sensitivity = s->value;
    }
    if (Slider* s = VolumeSlider.get()) {
        s->SetValue(volume);
        Volume = s->value;
    }
    // Uses the stored numbers, not the sliders, so a scene without sliders still gets its
    // sensitivity and volume.
    applySensitivity(sensitivity);
    if (AudioSource* a = audioSource.get()) a->volume = volume;
}

void SoundAndSensitivityManager::ChangeMouseSensitivity(Slider* slider) {
    if (!slider) return;
    Sensitivity = slider->value;
    applySensitivity(Sensitivity);
}

void SoundAndSensitivityManager::ChangeVolume(Slider* slider) {
    if (!slider) return;
    Volume = slider->value;
    if (AudioSource* a = audioSource.get()) a->volume = Volume;
}

}  // namespace scope
