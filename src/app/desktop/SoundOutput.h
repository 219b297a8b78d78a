#pragma once
// Plays what the game asks of its audio mixer through the sound device, in 3D: each frame it
// drains runtime.audio().played, places every positional sound at its object and the
// listener at the active camera (the bullet camera too), attenuates by distance and air
// absorption, applies pitch and doppler (from how fast sources and the camera move), and
// keeps looping sources (music, engines) playing until their source stops, goes or is muted.
//
// Clips are read by name from <folder>/<name>.ogg (Ogg Vorbis) or <name>.wav. Short clips are
// decoded whole on a loader thread; long ones (music, ambience) stay compressed in memory and
// are decoded a little at a time while they play, so no frame waits for a decoder.
//
// Mixing: music ducks while the game asks for it (the bullet camera, head shots); at most
// kVoices sounds play at once, and a new sound takes the voice of a less important one (the
// player's own shot always plays); a flat one-shot asked for twice in a frame plays once; the
// sound library's output limiter holds loud moments under full scale instead of clipping.
//
// Without a sound device it only drains the queue: one line in the log says so.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/desktop/CameraView.h"
#include "platform/Runtime.h"

namespace scope {

class SoundOutput {
public:
    static constexpr int kVoices = 32;
    static constexpr float kDuckGain = 0.35f;  // music under the bullet camera and head shots
    static constexpr float kOneShotRange = 400;  // metres at which a positional one-shot falls silent

    // Clip folders in the order searched (the game's data folder, then the built-in one).
    explicit SoundOutput(std::vector<std::filesystem::path> clipFolders);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens the default device and starts reading every clip in the folders; false (and the
    // reason in the log) when there is none.
    bool open(DebugLog& log);
    // Opens a device that plays into memory instead of a speaker: render() pulls the mix as
    // 16-bit samples, as a sound card gets it; with floatSamples, renderFloat() pulls it
    // unclamped, so a test can tell a limited mix from a clipped one. For tests and tools;
    // false when the OpenAL library cannot.
    bool openOffline(DebugLog& log, int sampleRate, bool floatSamples = false);
    bool isOpen() const;
    void update(Runtime& rt, const CameraView& listener);

    // Interleaved 16-bit stereo frames of the mix so far (offline devices only).
    std::vector<int16_t> render(int frames);
    std::vector<float> renderFloat(int frames);  // interleaved stereo, 1 = full scale
    int sampleRate() const;
    // Waits for the loader thread to finish every clip it was given and takes them all in
    // (tests, benchmarks).
    void finishLoading(DebugLog& log);

    // Gain (0..1) of a positional sound `metres` away: full within 10 m, then falling as
    // 10 / distance, silent beyond `maxDistance` (one-shots use kOneShotRange).
    static float attenuation(float metres, float maxDistance);
    // Stereo pan (-1 left .. 1 right) of a sound at `position` heard from `listener`.
    static float pan(const CameraView& listener, Vec3 position);

    int playingCount() const;  // voices in use, for tests
    bool isPlaying(std::string_view clip) const;
    size_t clipsLoaded() const;
    double clipSeconds(std::string_view clip) const;  // 0 until it has loaded
    int clipRate(std::string_view clip) const;        // samples per second of the clip's file
    size_t residentBytes() const;  // decoded and compressed sound data held
    float musicGain() const;       // the ducking applied to music now (1: none)

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
