#include "app/replay/RunRecorder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/replay/RunRecording.h"
#include "platform/devices/ServicesSystem.h"

namespace scope {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr size_t kFlushBytes = 16 * 1024;
constexpr uint64_t kFlushFrames = 60;  // at least once a second of frames

// What the crash handler needs, kept where a signal handler may read it.
struct CrashState {
    int fd = -1;
    const std::string* buffer = nullptr;
    char file[4096] = {};
    char copy[4096] = {};
};
CrashState crash;

// Runs inside a signal handler, so it uses plain system calls and paths prepared earlier, with no
// allocation. Link refuses an existing name, hence the unlink first. SA_RESETHAND has already
// restored the default action, and the raised signal ends the process with its original cause once
// the handler returns.
void onCrash(int sig) {
    if (crash.fd >= 0 && crash.buffer) {
        const char* p = crash.buffer->data();
        size_t left = crash.buffer->size();
        while (left > 0) {
            ssize_t n = ::write(crash.fd, p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::unlink(crash.copy);
        ::link(crash.file, crash.copy);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void copyPath(char (&out)[4096], const fs::path& p) {
    std::strncpy(out, p.c_str(), sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

// Fixed-width UTC fields, year first, so that sorting names in pruneOld also sorts by time.
std::string wallStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A command's line: its words, its line number and (when it differs from the words joined)
// its text, as failure messages quote it.
json commandLine(const ScriptLine& l, const char* kind) {
    json j{{"cmd", l.args}, {"line", l.number}, {"k", kind}};
    std::string joined;
    for (const std::string& a : l.args) joined += (joined.empty() ? "" : " ") + a;
    if (l.text != joined) j["text"] = l.text;
    return j;
}

}  // namespace

// The runtime takes ownership, and the host keeps only a plain pointer to the recorder for its
// frame calls. A recorder whose file did not open is dropped here before either knows of it.
RunRecorder* RunRecorder::start(GameHost& host, Options options) {
    auto rec = std::make_unique<RunRecorder>(host, std::move(options));
    if (rec->fd_ < 0) return nullptr;
    RunRecorder& r = host.runtime().addSystem(std::move(rec));
    host.watchFrames(&r);
    return &r;
}

RunRecorder::RunRecorder(GameHost& host, Options options) : host_(host), options_(std::move(options)) {
    Runtime& rt = host.runtime();
    const HostOptions& ho = host.options();
    if (options_.folder.empty()) options_.folder = ho.profileDir / "replays";
    if (options_.logFile.empty()) options_.logFile = ho.logFile.empty() ? ho.profileDir / "debug.log" : ho.logFile;
    std::error_code ec;
    fs::create_directories(options_.folder, ec);
    // The machine's clock names the file: the device clock of a headless run starts at the
    // same moment every time.
    file_ = options_.folder / ("run-" + wallStamp() + "-" + std::to_string(::getpid()) + ".replay");
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        rt.log().Log("Cannot record this run into " + file_.string() + ": " + std::strerror(errno));
        return;
    }
    buffer_.reserve(2 * kFlushBytes);
    const DeviceClock& clock = rt.platform().clock;
    json head;
    head["replay"] = replay::kFormat;
    head["version"] = SCOPELINE_VERSION;
    head["mode"] = options_.mode;
    head["seed"] = rt.config().seed;
    head["data"] = replay::kDataPending;
    head["fps"] = ho.fps;
    head["hashEvery"] = replay::kHashEvery;
    head["sway"] = ho.sway;
    head["clock"] = {{"mode", clock.mode() == DeviceClock::Mode::Following ? "following" : "simulated"},
                     {"start", DeviceClock::format(clock.origin())}};
    if (auto* s = rt.system<ServicesSystem>()) {
        head["run"] = s->analyticsLog().run().id;
        head["launch"] = s->analyticsLog().run().launch;
    }
    head["start"] = options_.startScene;
    head["settings"] = replay::settingsJson(rt.settings());
    const std::string first = head.dump();
    line(first);
    lastInput_ = rt.input().fed();
    flushFile();
    const std::string dataField = std::string("\"data\":\"") + replay::kDataPending;
    const size_t dataAt = first.find(dataField);
    startLaunchWork(dataAt == std::string::npos ? dataAt : dataAt + dataField.size() - std::strlen(replay::kDataPending));

    crash.fd = fd_;
    crash.buffer = &buffer_;
    copyPath(crash.file, file_);
    copyPath(crash.copy, failureCopy("crash"));
    struct sigaction sa {};
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_RESETHAND;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's own report of a bad access says more than a recording.
    for (int sig : {SIGABRT, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
#endif
}

RunRecorder::~RunRecorder() {
    if (fd_ < 0) return;
    waitForLaunchWork();
    if (crash.fd == fd_) crash = {};
    flushDurations();
    flushDrags();
    flushFile();
    ::close(fd_);
}

// The data version and the pruning, away from the game's frames: neither reads or changes the
// game, and the version goes into the first line, already written, at `dataAt`.
void RunRecorder::startLaunchWork(size_t dataAt) {
    const HostOptions& ho = host_.options();
    launchWork_ = std::thread([fd = fd_, dataAt, folder = options_.folder, file = file_, data = ho.dataDir,
                               cache = ho.profileDir / "cache" / "data-version.txt"] {
        try {
            pruneOld(folder, file);
            const std::string version = replay::dataVersion(data, cache);
            if (dataAt != std::string::npos && version.size() == std::strlen(replay::kDataPending))
                (void)!::pwrite(fd, version.data(), version.size(), static_cast<off_t>(dataAt));
        } catch (const std::exception&) {
            // A folder that cannot be listed or read: the placeholder stays, the game plays on.
        }
    });
}

void RunRecorder::waitForLaunchWork() {
    if (launchWork_.joinable()) launchWork_.join();
}

fs::path RunRecorder::failureCopy(const char* what) const {
    fs::path p = options_.logFile;
    // debug.log becomes debug.failed.replay or debug.crash.replay.
    p.replace_extension(std::string(".") + what + ".replay");
    return p;
}

void RunRecorder::line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() >= kFlushBytes) flushFile();
}

void RunRecorder::flushFile() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk: the recording stops growing, the game plays on
        p += n;
        left -= static_cast<size_t>(n);
    }
    buffer_.clear();
    framesSinceFlush_ = 0;
}

void RunRecorder::flushDurations() {
    if (durations_.empty()) return;
    line(json{{"f", durationsFrom_}, {"dt", durations_}}.dump());
    durations_.clear();
}

void RunRecorder::commandStarting(const ScriptLine& l, ScriptReplay replay, const std::string& label) {
    if (finished_ || replay == ScriptReplay::Skip) return;
    // Consecutive commands under the same label share one label line, which checks get as well as
    // actions.
    if (label != pendingLabel_) {
        pending_.push_back(json{{"label", label}}.dump());
        pendingLabel_ = label;
    }
    if (replay != ScriptReplay::Act) return;
    pending_.push_back(commandLine(l, "a").dump());
}

void RunRecorder::commandEnded(const ScriptLine& l, ScriptReplay replay, const std::string* failure) {
    if (finished_) return;
    if (replay == ScriptReplay::Act) {
        // A failed action has not stepped a frame yet, so its line is still waiting.
        if (failure && !pending_.empty()) {
            // The line went into pending_ last in commandStarting, so back() is this command's; it
            // is reopened to add the failure.
            json j = json::parse(pending_.back());
            j["fail"] = *failure;
            pending_.back() = j.dump();
        }
        return;
    }
    // A check is written only once its result is known, unlike an action, whose line has to be
    // queued before the frames it steps.
    if (replay != ScriptReplay::Check) return;
    json j = commandLine(l, "c");
    if (failure) j["fail"] = *failure;
    pending_.push_back(j.dump());
}

void RunRecorder::frameStarting(float dt, std::chrono::system_clock::duration resync) {
    if (finished_) return;
    Runtime& rt = host_.runtime();
    // The runtime has not counted this frame yet; frameEnded reads the same number without the +
    // 1.
    const uint64_t f = rt.time().frameCount + 1;
    // Frame times other than the fixed step go in runs of consecutive frames (the replay
    // reads them all before it starts).
    if (dt == host_.fixedStep()) {
        flushDurations();
    } else {
        if (durations_.empty()) durationsFrom_ = f;
        // Whole microseconds: 0.02 s is stored as 20000. After 60 entries the line goes out, and
        // the next odd frame starts a new run at its own number.
        durations_.push_back(std::llround(static_cast<double>(dt) * 1e6));
        if (durations_.size() >= 60) flushDurations();
    }
    for (std::string& p : pending_) {
        if (p.rfind("{\"label\"", 0) == 0) {
            line(p);
            continue;
        }
        // Label lines carry no frame number. The others get it spliced in after the opening brace,
        // so {"cmd": becomes {"f":12,"cmd": for frame 12.
        line("{\"f\":" + std::to_string(f) + "," + p.substr(1));
    }
    pending_.clear();
    if (resync != decltype(resync){})
        line(json{{"f", f}, {"sync", std::chrono::duration_cast<std::chrono::milliseconds>(resync).count()}}.dump());
    recordInput(f);
}

void RunRecorder::recordInput(uint64_t f) {
    Input::Fed now = host_.runtime().input().fed();
    if (!replay::anyInput(now, lastInput_)) {
        // Most frames: nothing fed, nothing to write.
        flushDrags();
        lastTouch_.reset();
        lastInput_ = std::move(now);
        return;
    }
    if (replay::isDrag(now, lastInput_, lastTouch_)) {
        if (drags_.empty()) dragsFrom_ = f;
        drags_.emplace_back(now.touches[0].deltaPosition.x, now.touches[0].deltaPosition.y);
        if (drags_.size() >= 60) flushDrags();
    } else {
        flushDrags();
        json in = replay::inputJson(now, lastInput_);
        if (!in.empty()) line(json{{"f", f}, {"in", std::move(in)}}.dump());
    }
    lastTouch_ = now.touches.size() == 1 ? std::optional<Touch>(now.touches[0]) : std::nullopt;
    lastInput_ = std::move(now);
}

void RunRecorder::flushDrags() {
    if (drags_.empty()) return;
    json moves = json::array();
    for (auto [x, y] : drags_) moves.push_back({replay::compactNumber(x), replay::compactNumber(y)});
    line(json{{"f", dragsFrom_}, {"drag", std::move(moves)}}.dump());
    drags_.clear();
}

void RunRecorder::frameEnded() {
    if (finished_) return;
    Runtime& rt = host_.runtime();
    const uint64_t f = rt.time().frameCount;
    if (rt.activeScene() != lastScene_) {
        lastScene_ = rt.activeScene();
        line(json{{"f", f}, {"scene", lastScene_}}.dump());
    }
    if (f % replay::kHashEvery == 0) {
        // A full hash every kFullHashEvery frames and after each scene load (which replaces the
        // objects the moving ones follow); the moving objects' alone between.
        if (rt.sceneLoads() != hashedLoads_ || f % replay::kFullHashEvery == 0) {
            hashedLoads_ = rt.sceneLoads();
            line(json{{"f", f}, {"hash", hasher_.full(rt)}}.dump());
        } else {
            line(json{{"f", f}, {"moved", hasher_.moving(rt)}}.dump());
        }
    }
    // Input as the frame left it (edges and touches gone) is what the next frame starts from.
    lastInput_ = rt.input().fed();
    if (++framesSinceFlush_ >= kFlushFrames) flushFile();
}

void RunRecorder::finish(int exitCode) {
    if (finished_ || fd_ < 0) return;
    Runtime& rt = host_.runtime();
    const uint64_t f = rt.time().frameCount + 1;
    flushDurations();
    flushDrags();
    for (std::string& p : pending_)
        line(p.rfind("{\"label\"", 0) == 0 ? p : "{\"f\":" + std::to_string(f) + "," + p.substr(1));
    pending_.clear();
    line(json{{"end", {{"frames", rt.time().frameCount},
                       {"exit", exitCode},
                       {"settings", replay::settingsDigest(rt.settings())}}}}
             .dump());
    flushFile();
    waitForLaunchWork();
    finished_ = true;
    host_.watchFrames(nullptr);
    if (exitCode != 0) {
        std::error_code ec;
        fs::copy_file(file_, failureCopy("failed"), fs::copy_options::overwrite_existing, ec);
        if (ec) rt.log().Log("Cannot copy the recording next to the debug log: " + ec.message());
        else rt.log().Log("The run's recording is in " + failureCopy("failed").string());
    }
}

void RunRecorder::pruneOld(const fs::path& folder, const fs::path& keep) {
    std::vector<fs::directory_entry> old;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".replay" && e.path() != keep && e.is_regular_file(ec)) old.push_back(e);
    // Names start with the moment they were made: newest last.
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    uintmax_t bytes = 0;
    size_t kept = 0;
    // This run's recording (`keep`) is one of those kept.
    for (size_t i = old.size(); i-- > 0;) {
        bytes += old[i].file_size(ec);
        if (++kept < kRecordingsKept && bytes <= kBytesKept) continue;
        fs::remove(old[i].path(), ec);
    }
}

}  // namespace scope
