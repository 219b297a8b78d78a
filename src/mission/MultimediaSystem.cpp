/*
 * Uses the master volume itself as the mute flag: anything above 0 counts as on, so 0.4 is muted
 * and the following call gives 1.
 */
#include "mission/MultimediaSystem.h"

namespace scope {
SCOPE_REGISTER(MultimediaSystem);

namespace {
void show(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->gameObject().SetActive(on);
}
}  // namespace

void MultimediaSystem::playStopSound() {
    AudioMixer& mixer = runtime().audio();
    if (mixer.masterVolume > 0) {
        mixer.masterVolume = 0;
        show(volumeOffBtn, false);
        show(volumeOnBtn, true);
    } else {
        mixer.masterVolume = 1;
        show(volumeOffBtn, true);
        show(volumeOnBtn, false);
    }
}

}  // namespace scope
