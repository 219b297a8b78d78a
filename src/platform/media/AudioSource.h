#pragma once
// A sound source on an object: one clip it plays (looping music, engine noise) and one-shots.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class AudioSource : public Component {
    SCOPE_COMPONENT(AudioSource, Component)
public:
    AudioClipRef clip;
    float volume = 1;  // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    bool spatial = false;       // attenuated by distance from the listener
    float maxDistance = 200;    // metres at which a spatial sound fades out

    static void describe(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip).field("volume", &AudioSource::volume).range(0, 1);
        t.field("pitch", &AudioSource::pitch).atLeast(0).field("loop", &AudioSource::loop);
        t.field("playOnAwake", &AudioSource::playOnAwake).field("mute", &AudioSource::mute);
        t.field("spatial", &AudioSource::spatial)
            .field("maxDistance", &AudioSource::maxDistance).unit("m").atLeast(0);
        t.op("Play", &AudioSource::Play).op("Stop", &AudioSource::Stop);
    }

    void OnEnable() override {
        if (playOnAwake && !playing_) Play();
    }
    void OnDisable() override { playing_ = false; }

    void Play();
    void Stop() { playing_ = false; ++playId_; }
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1);
    void PlayOneShot(const AudioClipRef& c, float volumeScale, SoundPriority priority);
    bool isPlaying() const { return playing_; }
    // Bumps on every Play/Stop so the output back end can tell restarts apart.
    uint32_t playId() const { return playId_; }

private:
    SoundPriority priority(bool looping) const;

    bool playing_ = false;
    uint32_t playId_ = 0;
};

// A one-shot at a world position, like a shot or an impact.
void PlayClipAtPoint(Runtime& rt, const AudioClipRef& clip, Vec3 position, float volume = 1,
                     SoundPriority priority = SoundPriority::Effect);

}  // namespace scope
