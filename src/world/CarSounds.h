#pragma once
// A car's door and horn, heard where it stands: the door sound each time the car's animator
// goes into a door state ("DoorOpen", "DoorClose"), and the horn as the car pulls away (its
// path mover starting to move). The engine is the car's own looping audio source.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class CarSounds : public Behaviour {
    SCOPE_COMPONENT(CarSounds, Behaviour)
public:
    AudioClipRef doorSound;
    AudioClipRef hornSound;
    float volume = 0.8f;  // 0..1
    float range = 150;    // metres at which they fall silent

    static void describe(TypeBuilder<CarSounds>& t);

    void OnEnable() override;
    void Update() override;

private:
    void play(const AudioClipRef& clip);

    std::string doorState_;  // the animator's state last seen
    bool moving_ = false;
    bool seen_ = false;
};

}  // namespace scope
