/*
 * Turns the game's queued sound requests into playing SDL_mixer channels. Each update takes the
 * queue, brings the running loops in line with their sources, then starts the new sounds and last
 * applies a change of pause. Clips are loaded on first use and kept until destruction, and `loops`
 * ties a channel to the source it follows. One-shots are placed once, when they start; loops are
 * placed again on each update. open must succeed before anything is heard.
 */
#include "app/desktop/SoundOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <set>

#include "platform/media/AudioSource.h"

namespace scope {

namespace {
constexpr int kChannels = 32;
constexpr float kOneShotRange = 400;  // metres at which a positional one-shot falls silent
constexpr float kFullVolumeRadius = 10;

// Rounds a 0..1 gain to the mixer's integer scale, whose top is 128: 0.5 becomes 64, and 1.5 is
// held at 128.
int mixVolume(float v) { return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }
}  // namespace

struct SoundOutput::Impl {
    std::vector<std::filesystem::path> folders;
    bool open = false;
    bool audioInit = false;
    std::map<std::string, Mix_Chunk*> chunks;  // nullptr: looked for and missing
    struct Loop {
        Ref<AudioSource> source;
        // The source's play id when the loop started; a different id later means the source was
        // restarted and this channel is stale.
        uint32_t playId = 0;
        float volume = 1;
        bool positional = false;
        float maxDistance = 200;
    };
    std::map<int, Loop> loops;  // by channel
    bool paused = false;

    // The order matters: channels stop before the chunks they play are freed, and the chunks go
    // before the mixer that loaded them closes.
    ~Impl() {
        if (open) {
            Mix_HaltChannel(-1);
            for (auto& [n, c] : chunks)
                if (c) Mix_FreeChunk(c);
            Mix_CloseAudio();
        }
        if (audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Remembers the outcome of the first request, failures included, so a missing clip searches
    // the disk and writes to the log only once. The first folder that holds the file decides: if
    // that file cannot be read, later folders are not tried. The map owns the returned chunk.
    Mix_Chunk* chunk(const std::string& name, DebugLog& log) {
        auto it = chunks.find(name);
        if (it != chunks.end()) return it->second;
        Mix_Chunk* c = nullptr;
        // Clip names come from scene data: keep them to plain file names.
        bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                     name != "." && name != "..";
        for (const auto& dir : folders) {
            if (!plain) break;
            std::filesystem::path p = dir / (name + ".wav");
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            c = Mix_LoadWAV(p.string().c_str());
            if (!c) log.Log("sound: cannot read " + p.string() + ": " + Mix_GetError());
            break;
        }
        if (!c && plain) log.Log("sound: no clip \"" + name + "\" (looked for audio/" + name + ".wav)");
        if (!plain) log.Log("sound: clip name \"" + name + "\" is not a plain file name");
        chunks[name] = c;
        return c;
    }
};

SoundOutput::SoundOutput(std::vector<std::filesystem::path> folders) : impl_(std::make_unique<Impl>()) {
    impl_->folders = std::move(folders);
}
SoundOutput::~SoundOutput() = default;

bool SoundOutput::isOpen() const { return impl_->open; }

int SoundOutput::playingCount() const { return impl_->open ? Mix_Playing(-1) : 0; }
size_t SoundOutput::clipsLoaded() const {
    size_t n = 0;
    for (auto& [name, c] : impl_->chunks) n += c != nullptr;
    return n;
}

// Does nothing when already open. If the mixer fails after the subsystem started, the subsystem is
// given back, so a later call begins afresh.
bool SoundOutput::open(DebugLog& log) {
    Impl& d = *impl_;
    if (d.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Log(std::string("sound: no audio device, playing silently (") + SDL_GetError() + ")");
        return false;
    }
    d.audioInit = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log.Log(std::string("sound: cannot open the audio device, playing silently (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.audioInit = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    d.open = true;
    return true;
}

float SoundOutput::attenuation(float metres, float maxDistance) {
    if (!std::isfinite(metres) || metres < 0) return 0;
    if (!(maxDistance > 0) || metres >= maxDistance) return 0;
    float g = metres <= kFullVolumeRadius ? 1.0f : kFullVolumeRadius / metres;
    // Fade the last tenth of the range to silence so a sound does not cut out at the edge.
    float edge = std::clamp((maxDistance - metres) / (maxDistance * 0.1f), 0.0f, 1.0f);
    return g * edge;
}

// Projects the unit direction to the sound onto the listener's right axis, so straight ahead and
// straight behind both give 0. A sound at the listener has no direction and is centred.
float SoundOutput::pan(const CameraView& l, Vec3 position) {
    Vec3 d = position - l.position;
    float len = d.length();
    if (len < 1e-3f) return 0;
    return std::clamp(dot(d / len, l.right()), -1.0f, 1.0f);
}

void SoundOutput::update(Runtime& rt, const CameraView& listener) {
    Impl& d = *impl_;
    AudioMixer& mixer = rt.audio();
    std::vector<SoundPlay> plays;
    // Swapping comes before the device check so that requests do not pile up while there is no
    // sound.
    plays.swap(mixer.played);
    if (!d.open) return;
    float master = std::clamp(mixer.masterVolume, 0.0f, 1.0f);

    // Sets one channel's volume and balance. A sound fully to the right has p = 1: the right side
    // stays at 255 and the left drops to 255 * 0.3, stored as 76.
    auto placeChannel = [&](int ch, float volume, bool positional, Vec3 pos, float range) {
        float g = volume * master;
        if (positional) {
            g *= attenuation(distance(pos, listener.position), range);
            float p = pan(listener, pos);
            // Keep some of the sound in the far ear so panning never empties one side.
            auto left = static_cast<Uint8>(std::clamp(255.0f * (1 - std::max(0.0f, p) * 0.7f), 0.0f, 255.0f));
            auto right = static_cast<Uint8>(std::clamp(255.0f * (1 + std::min(0.0f, p) * 0.7f), 0.0f, 255.0f));
            Mix_SetPanning(ch, left, right);
        } else {
            Mix_SetPanning(ch, 255, 255);
        }
        Mix_Volume(ch, mixVolume(g));
    };

    // Loops: stop those whose source stopped, restarted, went away or was muted; follow the
    // others' volume and position.
    for (auto it = d.loops.begin(); it != d.loops.end();) {
        AudioSource* src = it->second.source.get();
        bool keep = src && src->isActiveAndEnabled() && src->isPlaying() && !src->mute &&
                    src->playId() == it->second.playId && Mix_Playing(it->first);
        // A restarted source loses its old channel here; its new request, if queued, starts the
        // loop again below.
        if (!keep) {
            Mix_HaltChannel(it->first);
            it = d.loops.erase(it);
            continue;
        }
        placeChannel(it->first, src->volume, src->spatial, src->transform().position(), src->maxDistance);
        ++it;
    }

    if (!plays.empty()) {
        // Sources by slot, to tell loops from one-shots.
        std::map<uint32_t, AudioSource*> sources;
        // Only slots named by this batch are looked up. One whose source is not found keeps
        // nullptr, and its sound plays once with the one-shot range.
        for (const SoundPlay& s : plays)
            if (s.sourceSlot) sources[s.sourceSlot] = nullptr;
        if (!sources.empty())
            for (AudioSource* a : rt.FindObjectsOfType<AudioSource>(true))
                if (auto it = sources.find(a->slot()); it != sources.end()) it->second = a;
        for (const SoundPlay& s : plays) {
            Mix_Chunk* c = d.chunk(s.clip, rt.log());
            if (!c) continue;
            AudioSource* src = s.sourceSlot ? sources[s.sourceSlot] : nullptr;
            bool loop = src && src->loop && src->isPlaying();
            if (loop) {
                // A source plays one loop at a time: a restart replaces the old one.
                for (auto it = d.loops.begin(); it != d.loops.end();) {
                    if (it->second.source.get() == src) {
                        Mix_HaltChannel(it->first);
                        it = d.loops.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            // A repeat count of -1 loops until halted, 0 plays once; the first -1 asks for any
            // free channel.
            int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
            if (ch < 0) continue;  // every channel busy: drop the sound rather than cut another
            float range = src ? src->maxDistance : kOneShotRange;
            placeChannel(ch, s.volume, s.positional, s.position, range);
            if (loop) d.loops[ch] = {Ref<AudioSource>(src), src->playId(), s.volume, s.positional, range};
        }
    }

    if (mixer.paused != d.paused) {
        d.paused = mixer.paused;
        if (d.paused) Mix_Pause(-1);
        else Mix_Resume(-1);
    }
}

}  // namespace scope
