#pragma once
// A pulse that draws attention to a UI element: Play() scales it up and down around its scale
// (on unscaled time, so it runs in frozen menus too).
#include "platform/Runtime.h"

namespace scope {

class AttentionTween : public Behaviour {
    SCOPE_COMPONENT(AttentionTween, Behaviour)
public:
    Ref<GameObject> target;    // this object if unset
    float scaleAmount = 1.15f; // peak scale factor
    float period = 0.8f;       // seconds per pulse
    int pulses = 0;            // pulses per Play(); 0: until stopped
    bool playOnEnable = false;

    static void describe(TypeBuilder<AttentionTween>& t);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }

private:
    GameObject* targetObject() const;
    bool playing_ = false;
    float time_ = 0;
    Vec3 baseScale_ = Vec3::one();
};

}  // namespace scope
