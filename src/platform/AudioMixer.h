#pragma once
// What the game asks of audio output: a master volume and sounds to start. The desktop
// back end drains `played` each frame and mixes; every start is also kept in the sound log,
// in headless runs as on the desktop, so scripts and tests can tell what was heard.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace scope {

// Which sounds give way when every voice is busy: a lower priority is cut first, and the
// player's own shot is never dropped.
enum class SoundPriority : uint8_t { Ambience, Effect, Interface, Music, PlayerShot };

struct SoundPlay {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool positional = false;
    Vec3 position;
    uint32_t sourceSlot = 0;  // the playing source, 0 for one-shots not tied to a source
    std::string source;       // name of the object that started it; empty for none
    SoundPriority priority = SoundPriority::Effect;
    float range = 0;  // metres at which a positional sound falls silent; 0: the output's default
    uint32_t sourceGeneration = 0;  // with sourceSlot, the handle of the playing source
};

// One clip start as the player hears it.
struct SoundLogEntry {
    double time = 0;  // real seconds since the game started
    std::string clip;
    std::string source;
    bool positional = false;
    Vec3 position;
    float volume = 0;  // the clip's volume times the master volume: 0 when muted
    float pitch = 1;
};

class AudioMixer {
public:
    float masterVolume = 1;  // 0..1; 0 mutes everything
    bool paused = false;
    double now = 0;  // real seconds, set by the runtime at the start of each frame

    // Music ducks under moments that need the player's ear (the bullet camera's flight, a
    // head shot) until `seconds` of real time from now.
    void duckFor(double seconds) { duckUntil_ = std::max(duckUntil_, now + seconds); }
    bool ducking() const { return now < duckUntil_; }

    void play(SoundPlay s) { start(std::move(s), true); }
    // A start heard at volume 0 (a muted source): logged, never handed to the output.
    void playMuted(SoundPlay s) {
        s.volume = 0;
        start(std::move(s), false);
    }

    std::vector<SoundPlay> played;     // drained by the output back end
    std::vector<std::string> history;  // recent clip names, for scripts and tests

    // The sound log keeps the most recent starts; `logged()` counts every start ever made,
    // so a mark taken as `logged()` stays valid while old entries are dropped.
    static constexpr size_t kLogCapacity = 4096;
    uint64_t logged() const { return logged_; }
    const std::deque<SoundLogEntry>& log() const { return log_; }
    uint64_t scriptMark = 0;  // where a running script's sound checks start
    // The entries since `mark` that are still kept, oldest first.
    std::vector<const SoundLogEntry*> since(uint64_t mark) const {
        std::vector<const SoundLogEntry*> out;
        uint64_t first = logged_ - log_.size();
        for (uint64_t i = std::max(mark, first); i < logged_; ++i) out.push_back(&log_[i - first]);
        return out;
    }

private:
    void start(SoundPlay s, bool output) {
        float heard = std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(masterVolume, 0.0f, 1.0f);
        log_.push_back({now, s.clip, s.source, s.positional, s.position, heard, s.pitch});
        if (log_.size() > kLogCapacity) log_.pop_front();
        ++logged_;
        history.push_back(s.clip);
        if (history.size() > 4096) history.erase(history.begin(), history.begin() + 2048);
        if (output) played.push_back(std::move(s));
    }

    double duckUntil_ = 0;
    std::deque<SoundLogEntry> log_;
    uint64_t logged_ = 0;
};

}  // namespace scope
