#include "app/desktop/SoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <alsa/asoundlib.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "platform/media/AudioSource.h"

namespace scope {

namespace {
constexpr float kFullVolumeRadius = 10;  // metres
constexpr double kStreamSeconds = 8;     // longer clips are decoded while they play
constexpr int kStreamBuffers = 4;
constexpr int kStreamChunkFrames = 4096;  // about 90 ms at 44.1 kHz per queued buffer
constexpr double kMaxStartDelay = 0.5;    // real seconds a one-shot may wait for its clip
constexpr size_t kUploadBytesPerFrame = 256 << 10;
constexpr int kLoaderNice = 10;  // the loader thread's scheduling niceness
constexpr float kTeleportSpeed = 400;     // m/s: a faster move is a cut, not motion (no doppler)
constexpr float kSpeedOfSound = 343.3f;   // m/s
constexpr float kDuckDownPerSecond = 6;   // music gain change per second while ducking
constexpr float kDuckUpPerSecond = 1.5f;  // and while coming back

// The game's world is left-handed (z forward); OpenAL's is right-handed (-z forward).
void toAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The sound library and ALSA under it write their own complaints to stderr when there is no
// sound card; the game says it once in its log instead. A user's own log level still holds.
#ifdef __linux__
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif
void quietSoundLibraries() {
#ifdef __linux__
    snd_lib_error_set_handler(ignoreAlsa);
#endif
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read when the library first opens a device
}

// Loud moments (a shot over an explosion over the music) are held under full scale by the
// sound library's own limiter rather than clipped.
constexpr ALCint kLimiterOn[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE};

bool plainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// An Ogg Vorbis file read from memory.
struct MemoryReader {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t at = 0;

    static size_t read(void* out, size_t size, size_t count, void* self) {
        auto& r = *static_cast<MemoryReader*>(self);
        size_t want = size * count, left = r.bytes->size() - r.at, n = std::min(want, left);
        std::memcpy(out, r.bytes->data() + r.at, n);
        r.at += n;
        return size ? n / size : 0;
    }
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto& r = *static_cast<MemoryReader*>(self);
        long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(r.at)
                                                                      : static_cast<long long>(r.bytes->size());
        long long to = base + offset;
        if (to < 0 || to > static_cast<long long>(r.bytes->size())) return -1;
        r.at = static_cast<size_t>(to);
        return 0;
    }
    static long tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
    static constexpr ov_callbacks callbacks{read, seek, nullptr, tell};
};

std::string vorbisError(int code) {
    switch (code) {
    case OV_ENOTVORBIS: return "not an Ogg Vorbis file";
    case OV_EBADHEADER: return "a damaged Vorbis header";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_EREAD: return "a read error";
    default: return "a damaged Vorbis stream (error " + std::to_string(code) + ")";
    }
}

// Decodes up to `frames` frames of 16-bit samples; at the end of a looping stream it starts
// again from its first sample, so the seam is exact.
size_t readVorbis(OggVorbis_File& vf, int channels, int16_t* out, size_t frames, bool loop, bool& ended) {
    size_t got = 0;
    int section = 0;
    bool rewound = false;
    while (got < frames) {
        long n = ov_read(&vf, reinterpret_cast<char*>(out + got * channels),
                         static_cast<int>((frames - got) * channels * sizeof(int16_t)), 0, 2, 1, &section);
        if (n > 0) {
            got += static_cast<size_t>(n) / (sizeof(int16_t) * channels);
            rewound = false;
        } else if (n == 0 && loop && !rewound && ov_pcm_seek(&vf, 0) == 0) {
            rewound = true;  // a second empty read after a rewind means there is nothing to play
        } else {
            ended = true;
            break;
        }
    }
    return got;
}

// What the loader thread gives back for one clip.
struct Loaded {
    std::string name;
    std::string error;  // empty when it read
    std::vector<int16_t> pcm;  // whole clips
    std::vector<uint8_t> ogg;  // long clips, played from memory
    int channels = 1;
    int rate = 44100;
    double seconds = 0;
};

Loaded loadClip(const std::string& name, const std::filesystem::path& file) {
    Loaded out;
    out.name = name;
    if (file.extension() == ".wav") {
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.string().c_str(), &spec, &data, &len)) {
            out.error = SDL_GetError();
            return out;
        }
        out.channels = std::clamp<int>(spec.channels, 1, 2);
        out.rate = spec.freq;
        if (spec.format == AUDIO_S16LSB) {
            out.pcm.resize(len / 2);
            std::memcpy(out.pcm.data(), data, out.pcm.size() * 2);
        } else if (spec.format == AUDIO_U8) {
            for (Uint32 i = 0; i < len; ++i) out.pcm.push_back(static_cast<int16_t>((data[i] - 128) << 8));
        } else if (spec.format == AUDIO_F32LSB) {
            const auto* f = reinterpret_cast<const float*>(data);
            for (Uint32 i = 0; i < len / 4; ++i)
                out.pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(f[i], -1.0f, 1.0f) * 32767)));
        } else {
            out.error = "samples neither 8-bit, 16-bit nor float";
        }
        SDL_FreeWAV(data);
        if (spec.channels > 2) out.error = "more than two channels";
        out.seconds = static_cast<double>(out.pcm.size()) / out.channels / std::max(1, out.rate);
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        out.error = "cannot read the file";
        return out;
    }
    MemoryReader reader{&bytes, 0};
    OggVorbis_File vf;
    if (int e = ov_open_callbacks(&reader, &vf, nullptr, 0, MemoryReader::callbacks); e != 0) {
        out.error = vorbisError(e);
        return out;
    }
    vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = static_cast<int>(info->rate);
    ogg_int64_t frames = ov_pcm_total(&vf, -1);
    out.seconds = frames > 0 ? static_cast<double>(frames) / out.rate : 0;
    if (out.channels < 1 || out.channels > 2) out.error = "more than two channels";
    else if (frames <= 0) out.error = "no samples";
    else if (out.seconds > kStreamSeconds) out.ogg = std::move(bytes);
    else {
        out.pcm.resize(static_cast<size_t>(frames) * out.channels);
        bool ended = false;
        size_t got = readVorbis(vf, out.channels, out.pcm.data(), static_cast<size_t>(frames), false, ended);
        out.pcm.resize(got * out.channels);
    }
    ov_clear(&vf);
    return out;
}

ALenum alFormat(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

struct SoundOutput::Impl {
    std::vector<std::filesystem::path> folders;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool offline = false;
    bool floatSamples = false;  // an offline device's sample type
    bool efx = false;  // air absorption available
    int rate = 44100;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    struct Clip {
        enum class State { Loading, Ready, Missing } state = State::Loading;
        ALuint buffer = 0;
        std::vector<uint8_t> ogg;  // a streamed clip's compressed bytes
        int channels = 1;
        int rate = 44100;
        size_t bytes = 0;
        double seconds = 0;
        bool streamed() const { return !ogg.empty(); }
    };
    std::map<std::string, Clip, std::less<>> clips;

    struct Voice {
        ALuint source = 0;
        bool busy = false;
        std::string clip;
        SoundPriority priority = SoundPriority::Effect;
        uint64_t serial = 0;  // older voices give way first among equals
        float volume = 1;
        bool positional = false;
        float range = kOneShotRange;
        Vec3 position;
        // A loop follows its source (and restarts with it).
        Ref<AudioSource> follow;
        uint32_t playId = 0;
        bool loop = false;
        // Streaming from a clip's compressed bytes.
        std::unique_ptr<OggVorbis_File> vf;
        MemoryReader reader;
        int channels = 1;
        ALuint buffers[kStreamBuffers] = {};
        std::vector<ALuint> spare;  // stream buffers waiting to be filled
        bool ended = false;
    };
    Voice voices[kVoices];
    uint64_t serial = 0;

    struct Pending {
        SoundPlay play;
        Ref<AudioSource> source;
        double asked = 0;
    };
    std::vector<Pending> pending;

    Vec3 listenerAt;
    bool listenerKnown = false;
    float musicGain = 1;
    bool paused = false;
    double lastNow = -1;
    std::vector<int16_t> streamChunk;

    // The loader thread.
    std::thread loader;
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::pair<std::string, std::filesystem::path>> jobs;
    std::vector<Loaded> done;
    bool busyLoading = false;
    bool quitting = false;

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quitting = true;
        }
        wake.notify_all();
        if (loader.joinable()) loader.join();
        if (context) {
            for (Voice& v : voices) release(v);
            for (Voice& v : voices) alDeleteSources(1, &v.source);
            for (auto& [n, c] : clips)
                if (c.buffer) alDeleteBuffers(1, &c.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // A context on the opened device; on failure the device is closed again.
    bool makeContext(const ALCint* attrs) {
        context = alcCreateContext(device, attrs);
        if (context && alcMakeContextCurrent(context)) return true;
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        return false;
    }

    void loaderLoop() {
#ifdef __linux__
        // Reading clips is never urgent: the game's frames come first when cores are scarce.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLoaderNice);
#endif
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quitting || !jobs.empty(); });
            if (quitting) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            busyLoading = true;
            lock.unlock();
            Loaded l = loadClip(job.first, job.second);
            lock.lock();
            done.push_back(std::move(l));
            busyLoading = false;
            if (jobs.empty()) idle.notify_all();
        }
    }

    void enqueue(const std::string& name, const std::filesystem::path& file) {
        clips[name].state = Clip::State::Loading;
        if (!loader.joinable()) loader = std::thread([this] { loaderLoop(); });
        {
            std::lock_guard lock(mutex);
            jobs.emplace_back(name, file);
        }
        wake.notify_one();
    }

    std::filesystem::path find(const std::string& name) const {
        for (const auto& dir : folders)
            for (const char* ext : {".ogg", ".wav"}) {
                std::filesystem::path p = dir / (name + ext);
                std::error_code ec;
                if (std::filesystem::is_regular_file(p, ec)) return p;
            }
        return {};
    }

    // Once the context is made, before any frame: the voices, the world's acoustics, and every
    // clip starting to load, so that no frame pays for setting up.
    void prepare() {
        for (auto& v : voices) alGenSources(1, &v.source);
        efx = alcIsExtensionPresent(device, "ALC_EXT_EFX");
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alSpeedOfSound(kSpeedOfSound);
        alDopplerFactor(1);
        loadAll();
    }

    // Every clip in the folders starts loading at once, so a level's first sounds are ready.
    void loadAll() {
        for (const auto& dir : folders) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
                auto ext = e.path().extension();
                std::string name = e.path().stem().string();
                if ((ext == ".ogg" || ext == ".wav") && !clips.count(name) && e.path() == find(name))
                    enqueue(name, e.path());
            }
        }
    }

    Clip* clip(const std::string& name, DebugLog& log) {
        if (auto it = clips.find(name); it != clips.end()) return &it->second;
        // Clip names come from scene data: keep them to plain file names.
        if (!plainName(name)) {
            log.Log("sound: clip name \"" + name + "\" is not a plain file name");
            clips[name].state = Clip::State::Missing;
        } else if (auto file = find(name); !file.empty()) {
            enqueue(name, file);
        } else {
            log.Log("sound: no clip \"" + name + "\" (looked for audio/" + name + ".ogg and .wav)");
            clips[name].state = Clip::State::Missing;
        }
        return &clips[name];
    }

    // Hands decoded clips to OpenAL, about kUploadBytesPerFrame a frame so that a level start
    // that finds many clips ready spreads the copying over frames; a clip a sound is waiting
    // for goes first whatever its size.
    void collectLoaded(DebugLog& log, size_t budget = kUploadBytesPerFrame) {
        std::vector<Loaded> ready;
        {
            std::lock_guard lock(mutex);
            auto wanted = [&](const Loaded& l) {
                return std::any_of(pending.begin(), pending.end(), [&](const Pending& p) { return p.play.clip == l.name; });
            };
            for (auto it = done.begin(); it != done.end();) {
                size_t bytes = it->pcm.size() * sizeof(int16_t) + it->ogg.size();
                if (bytes <= budget || wanted(*it) || ready.empty()) {
                    budget -= std::min(budget, bytes);
                    ready.push_back(std::move(*it));
                    it = done.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Loaded& l : ready) {
            Clip& c = clips[l.name];
            if (!l.error.empty()) {
                log.Log("sound: cannot read clip \"" + l.name + "\": " + l.error);
                c.state = Clip::State::Missing;
                continue;
            }
            c.channels = l.channels;
            c.rate = l.rate;
            c.seconds = l.seconds;
            if (!l.ogg.empty()) {
                c.ogg = std::move(l.ogg);
                c.bytes = c.ogg.size();
            } else {
                alGenBuffers(1, &c.buffer);
                alBufferData(c.buffer, alFormat(l.channels), l.pcm.data(),
                             static_cast<ALsizei>(l.pcm.size() * sizeof(int16_t)), l.rate);
                c.bytes = l.pcm.size() * sizeof(int16_t);
            }
            c.state = Clip::State::Ready;
        }
    }

    void release(Voice& v) {
        if (!v.busy) return;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.vf) {
            ov_clear(v.vf.get());
            v.vf.reset();
            alDeleteBuffers(kStreamBuffers, v.buffers);
        }
        v.spare.clear();
        v.busy = false;
        v.follow = {};
    }

    // A free voice, or the voice of the least important sound when `priority` outranks it.
    // The player's shot takes a voice whatever plays.
    Voice* acquire(SoundPriority priority) {
        Voice* victim = nullptr;
        for (Voice& v : voices) {
            if (!v.busy) return &v;
            if (!victim || v.priority < victim->priority || (v.priority == victim->priority && v.serial < victim->serial))
                victim = &v;
        }
        bool outranks = victim->priority < priority || priority == SoundPriority::PlayerShot;
        if (!outranks) return nullptr;
        release(*victim);
        return victim;
    }

    float gainOf(const Voice& v) const {
        float g = v.volume;
        if (v.positional) {
            // OpenAL falls as 10 / distance and holds at the range; the last tenth fades out.
            float d = distance(v.position, listenerAt);
            g *= std::clamp((v.range - d) / (v.range * 0.1f), 0.0f, 1.0f);
        }
        if (v.priority == SoundPriority::Music) g *= musicGain;
        return std::max(0.0f, g);
    }

    void place(Voice& v, Vec3 position, Vec3 velocity) {
        v.position = position;
        if (v.positional) {
            ALfloat p[3], vel[3];
            toAl(position, p);
            toAl(velocity, vel);
            alSourcefv(v.source, AL_POSITION, p);
            alSourcefv(v.source, AL_VELOCITY, vel);
        }
        alSourcef(v.source, AL_GAIN, gainOf(v));
    }

    // Tops up a stream: buffers played past come back as spares and are filled again, at most
    // two a frame so one frame never decodes more than about 0.2 s of sound.
    void refill(Voice& v) {
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint b;
            alSourceUnqueueBuffers(v.source, 1, &b);
            v.spare.push_back(b);
        }
        for (int budget = 2; budget > 0 && !v.spare.empty() && !v.ended; --budget) {
            if (!fillBuffer(v, v.spare.back())) break;
            v.spare.pop_back();
        }
        ALint state, queued = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        // A stream that ran dry between frames starts again where it stopped.
        if (state != AL_PLAYING && state != AL_PAUSED && queued > 0 && !paused) alSourcePlay(v.source);
    }

    bool fillBuffer(Voice& v, ALuint b) {
        streamChunk.resize(static_cast<size_t>(kStreamChunkFrames) * v.channels);
        size_t got = readVorbis(*v.vf, v.channels, streamChunk.data(), kStreamChunkFrames, v.loop, v.ended);
        if (got == 0) return false;
        alBufferData(b, alFormat(v.channels), streamChunk.data(),
                     static_cast<ALsizei>(got * v.channels * sizeof(int16_t)), clips[v.clip].rate);
        alSourceQueueBuffers(v.source, 1, &b);
        return true;
    }

    bool start(const SoundPlay& s, AudioSource* src, Clip& c) {
        bool loop = src && src->loop && src->isPlaying();
        if (loop)  // a source plays one loop at a time: a restart replaces the old one
            for (Voice& v : voices)
                if (v.busy && v.follow.get() == src) release(v);
        if (!loop && s.volume <= 0) return true;  // a muted one-shot: nothing to hear
        Voice* v = acquire(s.priority);
        if (!v) return false;  // every voice busy with something as important: drop it
        v->busy = true;
        v->clip = s.clip;
        v->priority = s.priority;
        v->serial = ++serial;
        v->volume = std::clamp(s.volume, 0.0f, 1.0f);
        v->positional = s.positional;
        v->range = s.range > 0 ? s.range : src ? src->maxDistance : kOneShotRange;
        v->loop = loop;
        v->follow = loop ? Ref<AudioSource>(src) : Ref<AudioSource>();
        v->playId = loop ? src->playId() : 0;
        v->ended = false;

        ALuint id = v->source;
        alSourcef(id, AL_PITCH, std::clamp(std::isfinite(s.pitch) ? s.pitch : 1.0f, 0.05f, 4.0f));
        alSourcei(id, AL_SOURCE_RELATIVE, s.positional ? AL_FALSE : AL_TRUE);
        ALfloat zero[3] = {0, 0, 0};
        alSourcefv(id, AL_POSITION, zero);
        alSourcefv(id, AL_VELOCITY, zero);
        alSourcef(id, AL_REFERENCE_DISTANCE, kFullVolumeRadius);
        alSourcef(id, AL_MAX_DISTANCE, std::max(v->range, kFullVolumeRadius));
        alSourcef(id, AL_ROLLOFF_FACTOR, s.positional ? 1.0f : 0.0f);
        if (efx) alSourcef(id, AL_AIR_ABSORPTION_FACTOR, s.positional ? 1.0f : 0.0f);
        place(*v, s.position, {});
        if (c.streamed()) {
            v->channels = c.channels;
            v->reader = {&c.ogg, 0};
            v->vf = std::make_unique<OggVorbis_File>();
            if (ov_open_callbacks(&v->reader, v->vf.get(), nullptr, 0, MemoryReader::callbacks) != 0) {
                v->vf.reset();
                v->busy = false;
                return true;
            }
            alGenBuffers(kStreamBuffers, v->buffers);
            alSourcei(id, AL_BUFFER, 0);
            alSourcei(id, AL_LOOPING, AL_FALSE);
            v->spare.assign(v->buffers, v->buffers + kStreamBuffers);
            refill(*v);  // two buffers now (about 0.2 s); the rest over the next frames
            return true;
        } else {
            alSourcei(id, AL_BUFFER, static_cast<ALint>(c.buffer));
            alSourcei(id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
        if (!paused) alSourcePlay(id);
        return true;
    }

    bool finished(Voice& v) {
        ALint state;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED) return false;
        return !v.vf || v.ended;
    }
};

SoundOutput::SoundOutput(std::vector<std::filesystem::path> folders) : impl_(std::make_unique<Impl>()) {
    impl_->folders = std::move(folders);
}
SoundOutput::~SoundOutput() = default;

bool SoundOutput::isOpen() const { return impl_->context != nullptr; }
int SoundOutput::sampleRate() const { return impl_->rate; }

bool SoundOutput::open(DebugLog& log) {
    Impl& d = *impl_;
    if (d.context) return true;
    quietSoundLibraries();
    d.device = alcOpenDevice(nullptr);
    if (!d.device) {
        log.Log("sound: no audio device, playing silently");
        return false;
    }
    const ALCint attrs[] = {kLimiterOn[0], kLimiterOn[1], 0};
    if (!d.makeContext(attrs)) {
        log.Log("sound: cannot open the audio device, playing silently");
        return false;
    }
    ALCint freq = 44100;
    alcGetIntegerv(d.device, ALC_FREQUENCY, 1, &freq);
    d.rate = freq;
    d.prepare();
    return true;
}

bool SoundOutput::openOffline(DebugLog& log, int sampleRate, bool floatSamples) {
    Impl& d = *impl_;
    if (d.context) return true;
    quietSoundLibraries();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        log.Log("sound: the OpenAL library cannot render offline");
        return false;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    d.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    d.device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!d.device || !d.renderSamples) {
        log.Log("sound: cannot open an offline device");
        return false;
    }
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, floatSamples ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                      ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, kLimiterOn[0], kLimiterOn[1], 0};
    if (!d.makeContext(attrs)) {
        log.Log("sound: cannot open an offline device");
        return false;
    }
    d.offline = true;
    d.floatSamples = floatSamples;
    d.rate = sampleRate;
    d.prepare();
    return true;
}

std::vector<int16_t> SoundOutput::render(int frames) {
    Impl& d = *impl_;
    std::vector<int16_t> out(static_cast<size_t>(std::max(0, frames)) * 2);
    if (d.offline && !d.floatSamples && frames > 0) d.renderSamples(d.device, out.data(), frames);
    return out;
}

std::vector<float> SoundOutput::renderFloat(int frames) {
    Impl& d = *impl_;
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)) * 2);
    if (d.offline && d.floatSamples && frames > 0) d.renderSamples(d.device, out.data(), frames);
    return out;
}

void SoundOutput::finishLoading(DebugLog& log) {
    Impl& d = *impl_;
    {
        std::unique_lock lock(d.mutex);
        d.idle.wait(lock, [&] { return d.jobs.empty() && !d.busyLoading; });
    }
    if (d.context) d.collectLoaded(log, SIZE_MAX);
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

int SoundOutput::playingCount() const {
    int n = 0;
    for (const auto& v : impl_->voices) n += v.busy;
    return n;
}

bool SoundOutput::isPlaying(std::string_view clip) const {
    for (const auto& v : impl_->voices)
        if (v.busy && v.clip == clip) return true;
    return false;
}

size_t SoundOutput::clipsLoaded() const {
    size_t n = 0;
    for (auto& [name, c] : impl_->clips) n += c.state == Impl::Clip::State::Ready;
    return n;
}

double SoundOutput::clipSeconds(std::string_view clip) const {
    auto it = impl_->clips.find(clip);
    return it == impl_->clips.end() || it->second.state != Impl::Clip::State::Ready ? 0 : it->second.seconds;
}

int SoundOutput::clipRate(std::string_view clip) const {
    auto it = impl_->clips.find(clip);
    return it == impl_->clips.end() || it->second.state != Impl::Clip::State::Ready ? 0 : it->second.rate;
}

size_t SoundOutput::residentBytes() const {
    size_t n = 0;
    for (auto& [name, c] : impl_->clips) n += c.bytes;
    for (const auto& v : impl_->voices)
        if (v.busy && v.vf) n += static_cast<size_t>(kStreamBuffers) * kStreamChunkFrames * v.channels * sizeof(int16_t);
    return n;
}

float SoundOutput::musicGain() const { return impl_->musicGain; }

void SoundOutput::update(Runtime& rt, const CameraView& listener) {
    Impl& d = *impl_;
    AudioMixer& mixer = rt.audio();
    std::vector<SoundPlay> plays;
    plays.swap(mixer.played);
    if (!d.context) return;
    alcMakeContextCurrent(d.context);

    // The frame's real length, for velocities and the duck's glide.
    double dt = d.lastNow < 0 ? 0 : mixer.now - d.lastNow;
    d.lastNow = mixer.now;

    // The listener: at the camera, moving with it unless it jumped (a camera cut).
    Vec3 listenerVelocity;
    if (d.listenerKnown && dt > 1e-4) {
        Vec3 v = (listener.position - d.listenerAt) / static_cast<float>(dt);
        if (v.length() < kTeleportSpeed) listenerVelocity = v;
    }
    d.listenerAt = listener.position;
    d.listenerKnown = true;
    ALfloat p[3], vel[3], orient[6];
    toAl(listener.position, p);
    toAl(listenerVelocity, vel);
    toAl(listener.forward(), orient);
    toAl(listener.up(), orient + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_VELOCITY, vel);
    alListenerfv(AL_ORIENTATION, orient);
    alListenerf(AL_GAIN, std::clamp(mixer.masterVolume, 0.0f, 1.0f));

    float duckTarget = mixer.ducking() ? kDuckGain : 1.0f;
    float step = static_cast<float>(dt) * (duckTarget < d.musicGain ? kDuckDownPerSecond : kDuckUpPerSecond);
    d.musicGain = d.musicGain > duckTarget ? std::max(duckTarget, d.musicGain - step)
                                           : std::min(duckTarget, d.musicGain + step);

    // Voices: free the finished; loops stop with their source (stopped, restarted, gone or
    // muted) and otherwise follow it.
    for (auto& v : d.voices) {
        if (!v.busy) continue;
        if (v.loop) {
            AudioSource* src = v.follow.get();
            bool keep = src && src->isActiveAndEnabled() && src->isPlaying() && !src->mute && src->playId() == v.playId;
            if (!keep) {
                d.release(v);
                continue;
            }
            Vec3 now = src->transform().position(), velocity;
            if (dt > 1e-4) {
                Vec3 moved = (now - v.position) / static_cast<float>(dt);
                if (moved.length() < kTeleportSpeed) velocity = moved;
            }
            v.volume = std::clamp(src->volume, 0.0f, 1.0f);
            d.place(v, now, velocity);
        } else if (d.finished(v)) {
            d.release(v);
            continue;
        } else {
            alSourcef(v.source, AL_GAIN, d.gainOf(v));
        }
        if (v.vf) d.refill(v);
    }

    // New sounds; those whose clip is still loading wait for it. A flat one-shot asked for twice
    // in one frame (a button's click and its handler's) is heard once: twice is only louder.
    std::vector<std::string> flatThisFrame;
    for (SoundPlay& s : plays) {
        auto* src = dynamic_cast<AudioSource*>(Object::resolve(s.sourceSlot, s.sourceGeneration));
        if (!s.positional && !(src && src->loop)) {
            if (std::find(flatThisFrame.begin(), flatThisFrame.end(), s.clip) != flatThisFrame.end()) continue;
            flatThisFrame.push_back(s.clip);
        }
        d.pending.push_back({std::move(s), Ref<AudioSource>(src), mixer.now});
    }
    d.collectLoaded(rt.log());
    std::vector<Impl::Pending> waiting;
    for (Impl::Pending& w : d.pending) {
        Impl::Clip* c = d.clip(w.play.clip, rt.log());
        AudioSource* src = w.source.get();
        bool loop = src && src->loop;
        if (c->state == Impl::Clip::State::Missing) continue;
        if (c->state == Impl::Clip::State::Loading) {
            // A loop starts whenever its clip is ready; a late one-shot would be heard out of place.
            if (loop ? src->isPlaying() : mixer.now - w.asked < kMaxStartDelay) waiting.push_back(std::move(w));
            continue;
        }
        if (w.play.sourceSlot && !src) continue;  // its source went away before the clip was ready
        d.start(w.play, src, *c);
    }
    d.pending.swap(waiting);

    if (mixer.paused != d.paused) {
        d.paused = mixer.paused;
        for (auto& v : d.voices) {
            if (!v.busy) continue;
            if (d.paused) alSourcePause(v.source);
            else alSourcePlay(v.source);
        }
    }
}

}  // namespace scope
