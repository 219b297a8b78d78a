/*
 * Turns play requests into mixer entries that carry the position at the moment of the call.
 */
#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(AudioSource);

void AudioSource::Play() {
    if (clip.empty()) return;
    playing_ = loop;  // a non-looping clip is handed to the mixer and forgotten
    // Counted even when muted, so a muted looping source still reads as playing though nothing
    // reaches the mixer.
    ++playId_;
    if (!mute)
        runtime().audio().play({clip.name, volume, pitch, spatial, transform().position(), slot()});
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    // One-shots leave playing_ and playId_ alone, so they never disturb the source's own clip
    // state.
    if (c.empty() || mute || !isActiveAndEnabled()) return;
    runtime().audio().play({c.name, volume * volumeScale, pitch, spatial, transform().position(), 0});
}

void PlayClipAtPoint(Runtime& rt, const AudioClipRef& clip, Vec3 position, float volume) {
    if (!clip.empty()) rt.audio().play({clip.name, volume, 1, true, position, 0});
}

}  // namespace scope
