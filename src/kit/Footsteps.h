#pragma once
// A walking person's footfalls, heard only near the camera: one step for each half stride of
// ground covered while its figure walks, runs or hurries (see strideLength), played quietly at
// the person's feet and only while the camera is within `range`. Left and right feet differ
// a little in pitch. A jump of more than kJump metres in one frame (placed by a script or a
// spawner) is not walking.
#include <cstdint>

#include "platform/Runtime.h"

namespace scope {

class Footsteps : public Behaviour {
    SCOPE_COMPONENT(Footsteps, Behaviour)
public:
    static constexpr float kJump = 2;  // metres in one frame

    AudioClipRef clip;    // one footfall
    float volume = 0.3f;  // 0..1
    float range = 15;     // metres from the camera: farther steps are neither played nor heard

    static void describe(TypeBuilder<Footsteps>& t);

    void OnEnable() override;
    void Update() override;

    uint32_t stepsPlayed() const { return played_; }

private:
    Vec3 last_;
    bool hasLast_ = false;
    float covered_ = 0;  // metres since the last footfall
    uint32_t played_ = 0;
};

}  // namespace scope
