#pragma once
// What the game asks of audio output: a master volume and sounds to start. The desktop
// back end drains `played` each frame and mixes; headless runs keep a record for scripts.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace scope {

struct SoundPlay {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool positional = false;
    Vec3 position;
    uint32_t sourceSlot = 0;  // the playing source, 0 for one-shots not tied to a source
};

class AudioMixer {
public:
    float masterVolume = 1;  // 0..1; 0 mutes everything
    bool paused = false;

    void play(SoundPlay s) {
        played.push_back(s);
        history.push_back(std::move(s.clip));
        if (history.size() > 4096) history.erase(history.begin(), history.begin() + 2048);
    }
    std::vector<SoundPlay> played;     // drained by the output back end
    std::vector<std::string> history;  // recent clip names, for scripts and tests
};

}  // namespace scope
