#pragma once
// A loading screen that fills its bar by a fixed step per frame, then swaps itself for the
// screen behind it. The step is per frame, not per second, so the bar always takes
// 200 frames whatever the frame rate. It runs on every visit.
#include "platform/Runtime.h"
#include "platform/ui/Image.h"

namespace scope {

class LaodingTheImage : public Behaviour {
    SCOPE_COMPONENT(LaodingTheImage, Behaviour)
public:
    static constexpr float kStep = 0.005f;  // bar fraction per frame: 200 frames to fill

    Ref<GameObject> MainCanvas;  // shown once the bar is full
    Ref<GameObject> ThisCanvas;  // the loading screen itself
    Ref<Image> fill;             // the bar

    static void describe(TypeBuilder<LaodingTheImage>& t);

    void Start() override;
    void Update() override;

    bool finished() const { return finished_; }

protected:
    // Runs once, on the frame the bar becomes full, after the screens were swapped.
    virtual void onFull() {}

private:
    float progress_ = 0;  // mirrors the bar's fill; kept here so a missing bar still finishes
    bool finished_ = false;
};

}  // namespace scope
