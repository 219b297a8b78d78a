#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(AudioSource);

void AudioSource::Play() {
    if (clip.empty()) return;
    playing_ = loop;  // a non-looping clip is handed to the mixer and forgotten
    ++playId_;
    SoundPlay s{clip.name, volume, pitch, spatial, transform().position(), slot(), gameObject().name, priority(loop), maxDistance, generation()};
    if (mute) runtime().audio().playMuted(std::move(s));
    else runtime().audio().play(std::move(s));
}

SoundPriority AudioSource::priority(bool looping) const {
    // A flat loop is music; a loop in the world (an engine, a fountain) is ambience.
    if (!looping) return SoundPriority::Effect;
    return spatial ? SoundPriority::Ambience : SoundPriority::Music;
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    PlayOneShot(c, volumeScale, SoundPriority::Effect);
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale, SoundPriority priority) {
    if (c.empty() || !isActiveAndEnabled()) return;
    SoundPlay s{c.name, volume * volumeScale, pitch, spatial, transform().position(), 0, gameObject().name, priority, maxDistance};
    if (mute) runtime().audio().playMuted(std::move(s));
    else runtime().audio().play(std::move(s));
}

void PlayClipAtPoint(Runtime& rt, const AudioClipRef& clip, Vec3 position, float volume, SoundPriority priority) {
    if (!clip.empty()) rt.audio().play({clip.name, volume, 1, true, position, 0, {}, priority});
}

}  // namespace scope
