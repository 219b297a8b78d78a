#pragma once
// Plays what the game asks of its audio mixer through the sound device: each frame drains
// runtime.audio().played, plays clips by name from <data>/audio/<name>.wav at the master
// volume, attenuates and pans positional sounds by where they are from the camera, and keeps
// looping sources (music, engines) playing until their source stops, goes or is muted.
// Without a sound device it only drains the queue: one line in the log says so.
#include <filesystem>
#include <memory>
#include <vector>

#include "app/desktop/CameraView.h"
#include "platform/Runtime.h"

namespace scope {

class SoundOutput {
public:
    // Clip folders in the order searched (the game's data folder, then the built-in one).
    explicit SoundOutput(std::vector<std::filesystem::path> clipFolders);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens the device; false (and the reason in the log) when there is none.
    bool open(DebugLog& log);
    bool isOpen() const;
    void update(Runtime& rt, const CameraView& listener);

    // Gain (0..1) of a positional sound `metres` away: full within 10 m, then falling as
    // 10 / distance, silent beyond `maxDistance` (one-shots use 400 m).
    static float attenuation(float metres, float maxDistance);
    // Stereo pan (-1 left .. 1 right) of a sound at `position` heard from `listener`.
    static float pan(const CameraView& listener, Vec3 position);

    int playingCount() const;  // channels in use, for tests
    size_t clipsLoaded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
