#pragma once
// The level's mission sounds, kept in one place on the game manager object.
#include "platform/Runtime.h"

namespace scope {

class SoundContainer : public Behaviour {
    SCOPE_COMPONENT(SoundContainer, Behaviour)
public:
    AudioClipRef successSound;  // once when a mission succeeds
    AudioClipRef failSound;     // once when a mission fails
    AudioClipRef buttonSound;   // interface click, copied into the in-level controller

    static void describe(TypeBuilder<SoundContainer>& t) {
        t.field("successSound", &SoundContainer::successSound)
            .field("failSound", &SoundContainer::failSound)
            .field("buttonSound", &SoundContainer::buttonSound);
    }
};

}  // namespace scope
