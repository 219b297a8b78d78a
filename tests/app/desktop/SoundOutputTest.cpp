// Sound output: the attenuation curve, and the shipped clips played through the real mixer
// on an offline device (rendered into memory): their length, level, the music's loop seam,
// positional placement, pitch, ducking and the voice cap.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "DesktopTestSupport.h"
#include "app/desktop/SoundOutput.h"
#include "platform/media/AudioSource.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// A one-shot at full volume and pitch, tied to no source; heard at `at` when positional.
SoundPlay oneShot(std::string clip, bool positional = false, Vec3 at = {}) {
    SoundPlay s;
    s.clip = std::move(clip);
    s.positional = positional;
    s.position = at;
    return s;
}

constexpr int kRate = 48000;  // the clips are 44.1 kHz: the mixer resamples them
constexpr int kChunk = 512;   // frames rendered between two updates (about 11 ms)

TEST(SoundOutputMaths, AttenuationAndPan) {
    struct Case {
        float metres, range, gain;
    };
    const Case cases[] = {
        {0, 400, 1}, {10, 400, 1}, {20, 400, 0.5f}, {100, 400, 0.1f},
        {390, 400, 10.0f / 390 * 0.25f},  // inside the last tenth: fading to silence
        {400, 400, 0}, {500, 400, 0}, {5, 0, 0}, {-1, 400, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(SoundOutput::attenuation(c.metres, c.range), c.gain, 1e-5) << c.metres;
    CameraView v = CameraView::fallback(16.0f / 9);  // looks at the origin from -z
    EXPECT_GT(SoundOutput::pan(v, v.position + v.right() * 5 + v.forward() * 5), 0.5f);
    EXPECT_LT(SoundOutput::pan(v, v.position - v.right() * 5), -0.9f);
    EXPECT_NEAR(SoundOutput::pan(v, v.position + v.forward() * 5), 0, 1e-5);
}

struct Level {
    double peak = 0;  // 0..1 of full scale
    double rms = 0;
    size_t clipped = 0;  // samples at full scale
    size_t lastHeard = 0;  // frames until the last sample above -70 dBFS
};

Level measure(const std::vector<int16_t>& stereo) {
    Level l;
    double sum = 0;
    for (size_t i = 0; i < stereo.size(); ++i) {
        int s = stereo[i];
        double a = std::abs(s) / 32768.0;
        l.peak = std::max(l.peak, a);
        sum += a * a;
        l.clipped += s >= 32767 || s <= -32768;
        if (a > 0.0003) l.lastHeard = i / 2 + 1;
    }
    l.rms = stereo.empty() ? 0 : std::sqrt(sum / static_cast<double>(stereo.size()));
    return l;
}

class SoundOutputTest : public RuntimeFixture {
protected:
    void SetUp() override {
        useOffscreenDrivers();
        SDL_Init(0);
        buildList({"S"});
        scene("S", R"({"objects": [
          {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "music_menu", "loop": true}}]},
          {"name": "Car", "components": [{"type": "AudioSource",
             "fields": {"clip": "car_engine", "loop": true, "spatial": true}}]}]})");
        start("S");
        out = std::make_unique<SoundOutput>(
            std::vector<std::filesystem::path>{dir.path() / "audio", std::filesystem::path(SCOPELINE_DATA_DIR) / "audio"});
        ASSERT_TRUE(out->openOffline(rt->log(), kRate));
        listener = CameraView::fallback(1);
        update();
        out->finishLoading(rt->log());
        update();
    }
    void TearDown() override {
        out.reset();
        SDL_Quit();
    }
    void update() {
        rt->audio().now += static_cast<double>(kChunk) / kRate;
        out->update(*rt, listener);
    }
    // Renders `seconds` of the mix, updating the output between chunks as a frame would.
    std::vector<int16_t> render(double seconds) {
        std::vector<int16_t> all;
        for (int done = 0; done < seconds * kRate; done += kChunk) {
            update();
            auto part = out->render(kChunk);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    void play(const std::string& clip, SoundPriority p = SoundPriority::Effect, float pitch = 1) {
        rt->audio().play({clip, 1, pitch, false, {}, 0, {}, p});
    }

    std::unique_ptr<SoundOutput> out;
    CameraView listener;
};

TEST_F(SoundOutputTest, PlaysClipsByNameAndStopsLoopsWithTheirSource) {
    auto* music = at("/Music")->GetComponent<AudioSource>();
    music->Play();
    play("click");
    rt->audio().play(oneShot("no_such_clip"));
    rt->audio().play(oneShot("../secret"));
    update();
    EXPECT_TRUE(rt->audio().played.empty()) << "drained";
    EXPECT_TRUE(out->isPlaying("music_menu"));
    EXPECT_TRUE(out->isPlaying("click"));
    size_t lines = 0;
    for (const auto& l : rt->log().lines()) lines += l.find("no clip \"no_such_clip\"") != std::string::npos ||
                                                    l.find("\"../secret\" is not a plain file name") != std::string::npos;
    EXPECT_EQ(lines, 2u);
    render(0.3);  // the click is over; the music loops on
    EXPECT_FALSE(out->isPlaying("click"));
    EXPECT_EQ(out->playingCount(), 1);
    music->Stop();
    update();
    EXPECT_EQ(out->playingCount(), 0);
    render(0.02);  // the mixer fades a stopped voice out over a few milliseconds
    EXPECT_LT(measure(render(0.1)).peak, 0.001) << "silent once stopped";
}

TEST(SoundOutputDevice, WithoutADeviceItSaysSoOnceAndStillDrainsTheQueue) {
    setenv("ALSOFT_DRIVERS", "no_such_sound_driver", 1);  // read when the library starts
    TempDir dir;
    Runtime rt(Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>());
    SoundOutput out({std::filesystem::path(SCOPELINE_DATA_DIR) / "audio"});
    size_t before = rt.log().lines().size();
    EXPECT_FALSE(out.open(rt.log()));
    ASSERT_EQ(rt.log().lines().size(), before + 1);
    EXPECT_NE(rt.log().lines().back().find("playing silently"), std::string::npos) << rt.log().lines().back();
    for (int i = 0; i < 3; ++i) {
        rt.audio().play(oneShot("click", true, {1, 2, 3}));
        out.update(rt, CameraView::fallback(1));
        EXPECT_TRUE(rt.audio().played.empty());
    }
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(rt.log().lines().size(), before + 1);
}

// Each one-shot the game plays, alone through the mixer: heard for as long as the clip
// lasts, loud enough, never clipping.
TEST_F(SoundOutputTest, EveryShortClipPlaysItsWholeLengthWithoutClipping) {
    const char* clips[] = {"shot_dragunov", "shot_msr", "shot_utr", "shot_dks", "shot_barrel", "shot_vss",
                           "reload", "empty", "impact", "impact_metal", "impact_wood", "impact_glass",
                           "impact_dirt", "hit_body", "headshot", "death", "hurt", "scream", "scream_high",
                           "footstep", "explosion", "car_door", "car_horn", "click", "coin", "success",
                           "failure"};
    for (const char* clip : clips) {
        SCOPED_TRACE(clip);
        double seconds = out->clipSeconds(clip);
        ASSERT_GT(seconds, 0.01);
        EXPECT_EQ(out->clipRate(clip), 44100);
        play(clip);
        std::vector<int16_t> mix = render(seconds + 0.2);
        EXPECT_FALSE(out->isPlaying(clip));
        Level l = measure(mix);
        EXPECT_EQ(l.clipped, 0u);
        EXPECT_GT(l.peak, 0.2) << "audible at full volume";
        EXPECT_LT(l.peak, 0.99);
        // The clips end where their sound fades out: heard to the end and not past it.
        double heard = static_cast<double>(l.lastHeard) / kRate;
        EXPECT_LE(heard, seconds + 0.03);
        EXPECT_GE(heard, seconds * 0.9 - 0.02);
    }
}

// The music and the looping ambience run on past their end with no jump at the seam: the
// largest sample step near the seam is no larger than the steps inside the track.
TEST_F(SoundOutputTest, LoopsRunOnSeamlesslyPastTheirEnd) {
    for (const char* clip : {"music_menu", "music_level", "music_story", "ambience_city"}) {
        SCOPED_TRACE(clip);
        double seconds = out->clipSeconds(clip);
        EXPECT_GE(seconds, std::string(clip).starts_with("music") ? 60.0 : 20.0);
        auto* music = at("/Music")->GetComponent<AudioSource>();
        music->clip = AudioClipRef{clip};
        music->Play();
        std::vector<int16_t> mix = render(seconds + 1.0);
        music->Stop();
        update();
        EXPECT_GT(measure(mix).rms, 0.02) << "still playing after the seam";
        auto maxStep = [&](size_t from, size_t to) {
            int m = 0;
            for (size_t i = from + 1; i < to && i < mix.size() / 2; ++i)
                m = std::max(m, std::abs(mix[2 * i] - mix[2 * (i - 1)]));
            return m;
        };
        auto seam = static_cast<size_t>(seconds * kRate);
        size_t window = kRate / 20;  // 50 ms either side: the start lags the request by a chunk or so
        int atSeam = maxStep(seam - window, seam + window);
        int inside = maxStep(kRate, seam - kRate);
        EXPECT_LE(atSeam, inside) << "a click at the loop seam";
        Level end = measure({mix.begin() + 2 * (seam - kRate / 2), mix.begin() + 2 * seam});
        Level after = measure({mix.begin() + 2 * seam, mix.begin() + 2 * (seam + kRate / 2)});
        EXPECT_GT(after.rms, end.rms * 0.3) << "no gap after the seam";
    }
}

// The loudest moment the game makes: the heaviest rifle over two explosions, a head shot and
// a death cry, all at once over the music. Rendered unclamped, the mix stays within full scale
// (the sum alone goes well past it), and a sound after it is heard at its own level again.
TEST_F(SoundOutputTest, LoudMomentsAreLimitedNotClipped) {
    out = std::make_unique<SoundOutput>(std::vector<std::filesystem::path>{std::filesystem::path(SCOPELINE_DATA_DIR) / "audio"});
    ASSERT_TRUE(out->openOffline(rt->log(), kRate, true));
    update();
    out->finishLoading(rt->log());
    auto peak = [&](double seconds) {
        float p = 0;
        for (int done = 0; done < seconds * kRate; done += kChunk) {
            update();
            for (float s : out->renderFloat(kChunk)) p = std::max(p, std::abs(s));
        }
        return p;
    };
    auto* music = at("/Music")->GetComponent<AudioSource>();
    music->Play();
    peak(0.5);
    for (const char* clip : {"shot_barrel", "explosion", "headshot", "hit_body", "death", "scream", "explosion"})
        play(clip);
    float loud = peak(1.5);
    EXPECT_LE(loud, 1.0f) << "clipped";
    EXPECT_GT(loud, 0.7f) << "still loud";
    music->Stop();
    peak(out->clipSeconds("explosion"));
    play("click", SoundPriority::Interface);
    float after = peak(out->clipSeconds("click") + 0.1);
    play("click", SoundPriority::Interface);
    float alone = peak(out->clipSeconds("click") + 0.1);
    EXPECT_NEAR(after, alone, alone * 0.05) << "the limiter lets go after the loud moment";
}

// A press plays the button's click and its handler's: the player hears one click, not one
// twice as loud. A second click a frame later is a click of its own.
TEST_F(SoundOutputTest, AFlatClipAskedTwiceInOneFrameIsHeardOnce) {
    auto peakOf = [&](int clicks, bool sameFrame) {
        for (int i = 0; i < clicks; ++i) {
            play("click", SoundPriority::Interface);
            if (!sameFrame) update();
        }
        return measure(render(out->clipSeconds("click") + 0.1)).peak;
    };
    double one = peakOf(1, true);
    EXPECT_NEAR(peakOf(2, true), one, one * 0.01);
    EXPECT_GT(peakOf(2, false), one * 1.2) << "a frame apart, both play";
    EXPECT_EQ(rt->audio().logged(), 5u) << "the log keeps every start";
}

TEST_F(SoundOutputTest, PositionalSoundsComeFromTheirSideAndFadeWithDistance) {
    // The listener looks along +z; +x is on its right.
    listener.position = {0, 0, 0};
    listener.rotation = Quat{};
    auto channels = [&](Vec3 at) {
        rt->audio().play(oneShot("impact_metal", true, at));
        std::vector<int16_t> mix = render(out->clipSeconds("impact_metal") + 0.1);
        double l = 0, r = 0;
        for (size_t i = 0; i + 1 < mix.size(); i += 2) {
            l += std::abs(mix[i]);
            r += std::abs(mix[i + 1]);
        }
        return std::pair{l, r};
    };
    auto [rl, rr] = channels({8, 0, 4});
    EXPECT_GT(rr, rl * 1.5) << "a sound on the right is louder in the right ear";
    auto [ll, lr] = channels({-8, 0, 4});
    EXPECT_GT(ll, lr * 1.5);
    auto [nl, nr] = channels({0, 0, 5});
    auto [fl, fr] = channels({0, 0, 80});
    EXPECT_LT(fl + fr, (nl + nr) * 0.25) << "80 m away is much quieter than 5 m";
    auto [gl, gr] = channels({0, 0, 450});
    EXPECT_LT(gl + gr, (nl + nr) * 0.001) << "beyond the range: silent";
}

TEST_F(SoundOutputTest, PitchChangesSpeed) {
    double seconds = out->clipSeconds("explosion");
    play("explosion", SoundPriority::Effect, 2);
    render(seconds / 2 + 0.1);
    EXPECT_FALSE(out->isPlaying("explosion")) << "twice the pitch, half the length";
    play("explosion", SoundPriority::Effect, 0.5f);
    render(seconds * 1.8);
    EXPECT_TRUE(out->isPlaying("explosion"));
}

TEST_F(SoundOutputTest, MusicDucksWhileAskedAndComesBack) {
    auto* music = at("/Music")->GetComponent<AudioSource>();
    music->Play();
    render(0.5);
    double full = measure(render(1)).rms;
    rt->audio().duckFor(2);  // a head shot
    render(0.5);
    EXPECT_NEAR(out->musicGain(), SoundOutput::kDuckGain, 1e-6);
    double ducked = measure(render(1)).rms;
    EXPECT_LT(ducked, full * 0.6);
    render(1.5);
    EXPECT_NEAR(out->musicGain(), 1, 1e-6) << "back to full within a second of the duck's end";
}

TEST_F(SoundOutputTest, BusyVoicesGiveWayByPriorityAndThePlayersShotAlwaysPlays) {
    auto* music = at("/Music")->GetComponent<AudioSource>();
    music->Play();
    update();
    // One a frame: the same flat clip twice in a frame is heard once.
    for (int i = 0; i < SoundOutput::kVoices + 8; ++i) {
        play("explosion");
        update();
    }
    EXPECT_EQ(out->playingCount(), SoundOutput::kVoices);
    EXPECT_TRUE(out->isPlaying("music_menu")) << "effects never cut the music";
    play("click", SoundPriority::Interface);
    update();
    EXPECT_TRUE(out->isPlaying("click")) << "an interface sound outranks an effect";
    for (int i = 0; i < SoundOutput::kVoices; ++i) {
        play("shot_msr", SoundPriority::PlayerShot);
        update();
    }
    EXPECT_EQ(out->playingCount(), SoundOutput::kVoices);
    play("shot_dks", SoundPriority::PlayerShot);
    update();
    EXPECT_TRUE(out->isPlaying("shot_dks")) << "the player's shot takes a voice whatever plays";
}

}  // namespace
}  // namespace scope::test
