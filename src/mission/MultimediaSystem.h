#pragma once
// A mute toggle for all sound: the master volume goes to 0 and back to 1 (not to what it was
// before), swapping which of the two buttons is shown. Nothing is stored.
#include "platform/Runtime.h"
#include "platform/ui/Button.h"

namespace scope {

class MultimediaSystem : public Behaviour {
    SCOPE_COMPONENT(MultimediaSystem, Behaviour)
public:
    Ref<Button> volumeOnBtn;   // shown while muted: taps turn the sound on
    Ref<Button> volumeOffBtn;  // shown while sound plays: taps mute it

    static void describe(TypeBuilder<MultimediaSystem>& t) {
        t.field("volumeOnBtn", &MultimediaSystem::volumeOnBtn).field("volumeOffBtn", &MultimediaSystem::volumeOffBtn);
        t.op("playStopSound", &MultimediaSystem::playStopSound);
    }

    void playStopSound();
};

}  // namespace scope
