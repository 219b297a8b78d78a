/*
 * Plays a recorded run again and checks that it goes the same way. The recording is first read
 * whole and sorted into frame durations, finger drags and a list of ordered events; then a host is
 * opened with the recorded seed, frame rate, clock and settings, and booted. The events drive the
 * rest: each one first runs the frames before it, then either feeds the game (input, clock,
 * command) or compares its scene or state hash with the recorded one. The first difference ends
 * the replay. Frames go through a stage, so the same logic serves a headless host and a caller's
 * own.
 */
#include "app/replay/RunReplay.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/ScriptPath.h"
#include "app/script/ScriptRunner.h"

namespace scope {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Durations and drags are keyed by frame because frameTo looks them up for the frame it is about
// to run; events stay in file order because play() walks them once. An empty end means that no end
// line was read.
struct Recording {
    json head;
    std::map<uint64_t, float> durations;  // frame -> unscaled seconds, where not the fixed step
    std::map<uint64_t, Vec2> drags;       // frame -> the held finger's move
    std::vector<json> events;             // everything else, in order
    std::optional<json> end;
};

// Reads one JSON object per line; n counts blank lines too, so error messages give the file's real
// line number. A false return leaves r partly filled, with the reason in error.
bool read(const fs::path& file, Recording& r, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + file.string();
        return false;
    }
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        if (text.empty()) continue;
        // With exceptions turned off, bad text gives a discarded value, which is not an object and
        // so fails the next test.
        json j = json::parse(text, nullptr, false);
        if (!j.is_object()) {
            // Only a crashed run's last line can be torn.
            if (in.peek() == std::char_traits<char>::eof()) break;
            error = file.string() + ":" + std::to_string(n) + ": not a JSON object";
            return false;
        }
        try {
            if (n == 1) {
                // A missing field reads as 0. With kFormat at 2, format 1 gets the message about
                // an older build, while 0 or 3 is refused as not a recording of this game.
                const int format = j.value("replay", 0);
                if (format > 0 && format < replay::kFormat) {
                    // Its state hashes are of another kind: every one would read as a divergence.
                    error = file.string() + ": a recording made by an older build (format " + std::to_string(format) +
                            "); this build replays format " + std::to_string(replay::kFormat);
                    return false;
                }
                if (format != replay::kFormat) {
                    error = file.string() + ": not a recording of this game (format " + std::to_string(replay::kFormat) + ")";
                    return false;
                }
                r.head = std::move(j);
            } else if (j.contains("dt")) {
                // One line covers a stretch of consecutive frames, in microseconds: f 10 with dt
                // [16000, 17000] gives frame 10 0.016 s and frame 11 0.017 s.
                uint64_t f = j.at("f").get<uint64_t>();
                for (const json& us : j.at("dt")) r.durations[f++] = static_cast<float>(us.get<long long>() / 1e6);
            } else if (j.contains("drag")) {
                uint64_t f = j.at("f").get<uint64_t>();
                for (const json& d : j.at("drag")) r.drags[f++] = {d.at(0).get<float>(), d.at(1).get<float>()};
            } else if (j.contains("end")) {
                r.end = j["end"];
            } else {
                // The value is dropped; the call is here to throw on a missing or non-numeric
                // frame, so that play() can read "f" from every event without a label unchecked.
                if (!j.contains("label")) j.at("f").get<uint64_t>();
                r.events.push_back(std::move(j));
            }
        } catch (const json::exception& e) {
            error = file.string() + ":" + std::to_string(n) + ": " + e.what();
            return false;
        }
    }
    if (r.head.is_null()) {
        error = file.string() + ": empty recording";
        return false;
    }
    return true;
}

// Rebuilds a command's text when its line has none: {"tap", "10", "20"} gives "tap 10 20".
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

}  // namespace

namespace {
// A host of the replay's own, its frames as fast as they go.
class HeadlessStage final : public ReplayStage {
public:
    // The stage owns the host, so the pointer holds only until the stage goes or open() is called
    // again. It must come before frame(), which uses host_ unchecked.
    GameHost* open(const HostOptions& options, std::string&) override {
        host_ = std::make_unique<GameHost>(options);
        return host_.get();
    }
    bool frame(float seconds) override {
        host_->frame(seconds);
        return true;
    }

private:
    std::unique_ptr<GameHost> host_;
};
}  // namespace

int RunReplay::run(const ReplayOptions& opt, std::ostream& out, std::ostream& err) {
    HeadlessStage stage;
    return run(opt, stage, out, err);
}

// Code 2 from play() skips finished(). If finished() fails, a 0 becomes 2, but another code, such
// as that of a divergence, is kept.
int RunReplay::run(const ReplayOptions& opt, ReplayStage& stage, std::ostream& out, std::ostream& err) {
    int rc = 2;
    try {
        rc = play(opt, stage, out, err);
    } catch (const json::exception& e) {
        // A line that parsed as JSON but holds a value of the wrong kind.
        err << "scopeline: " << opt.file.string() << ": a bad value in the recording (" << e.what() << ")\n";
        return 2;
    }
    std::string error;
    if (rc != 2 && !stage.finished(error)) {
        err << "scopeline: " << error << '\n';
        return rc ? rc : 2;
    }
    return rc;
}

// Returns 2 when the replay cannot be carried out, kDiverged at the first difference, 0 when it is
// stopped early or the recording has no end line, and otherwise the recorded run's own exit code.
int RunReplay::play(const ReplayOptions& opt, ReplayStage& stage, std::ostream& out, std::ostream& err) {
    Recording rec;
    std::string error;
    if (!read(opt.file, rec, error)) {
        err << "scopeline: " << error << '\n';
        return 2;
    }
    const json& head = rec.head;
    HostOptions o;
    try {
        o.dataDir = opt.dataDir;
        o.profileDir = opt.profileDir;
        o.logFile = opt.logFile;
        o.seed = head.at("seed").get<uint64_t>();
        o.fps = head.at("fps").get<int>();
        o.sway = head.value("sway", false);
        auto start = DeviceClock::parse(head.at("clock").at("start").get<std::string>());
        // Thrown to reach the catch below, so that an unusable clock or frame rate is reported
        // like a missing field.
        if (!start || o.fps < 1) throw std::invalid_argument("the clock or the frame rate");
        o.clockStart = *start;
        o.runId = head.value("run", std::string{});
        o.launch = head.value("launch", uint64_t{0});
    } catch (const std::exception& e) {
        err << "scopeline: " << opt.file.string() << ": a bad first line (" << e.what() << ")\n";
        return 2;
    }
    if (o.profileDir.empty()) {
        // mkdtemp replaces the X's in place, hence the writable string. The folder is not deleted
        // here; its path is printed on a divergence and after a full replay, so it can be
        // inspected.
        std::string tmpl = (fs::temp_directory_path() / "scopeline-replay-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            err << "scopeline: cannot make a folder for the replay's profile\n";
            return 2;
        }
        o.profileDir = tmpl;
    }
    const std::string recordedData = head.value("data", std::string{});
    const std::string data = replay::dataVersion(o.dataDir);
    const bool unknownData = recordedData == replay::kDataPending;
    // Pending data counts as the same, so that diverged() does not blame a difference nobody could
    // establish. A real mismatch only warns: the replay may still match to the end.
    const bool sameData = recordedData == data || unknownData;
    if (unknownData)
        err << "scopeline: the recording does not say which data it was made with (the run ended before its data "
               "version was taken); it is replayed with this data folder\n";
    else if (!sameData)
        err << "scopeline: the data folder differs from the recorded run's (recorded " << recordedData << ", now "
            << data << "); the replay stops where the run parts from the recording\n";

    GameHost* opened = stage.open(o, error);
    if (!opened) {
        err << "scopeline: " << error << '\n';
        return 2;
    }
    GameHost& host = *opened;
    Runtime& rt = host.runtime();
    // Done before boot(), so that the game starts on the recorded settings and not on what the
    // profile holds.
    if (!replay::restoreSettings(rt.settings(), head.value("settings", json::object()), error)) {
        err << "scopeline: " << opt.file.string() << ": " << error << '\n';
        return 2;
    }
    if (!host.boot(head.value("start", std::string{}), error)) {
        err << "scopeline: " << error << '\n';
        return 2;
    }
    const float fixed = host.fixedStep();
    ScriptRunner runner(rt, fixed, [] {});
    // The script is empty: the runner serves only to execute the recorded commands, one at a time,
    // in the event loop below.
    runner.load("", "", error);
    runner.run(out, err);  // sets the log mark where a script's run starts it
    runner.setReplaying(true);

    bool stopped = false, closed = false;
    std::optional<Touch> lastTouch;  // the one finger fed for the last frame
    // Runs frames until frameCount reaches target, and none if it is already there; false means
    // stopped. The limit is tested only when another frame is due: with untilFrame 100, a hash at
    // frame 100 is still compared, and the stop comes when an event needs frame 101.
    auto frameTo = [&](uint64_t target) {
        while (!stopped && rt.time().frameCount < target) {
            if (opt.untilFrame && static_cast<long long>(rt.time().frameCount) >= *opt.untilFrame) {
                stopped = true;
                break;
            }
            Input::Fed fed = rt.input().fed();
            // frameCount + 1 is the frame about to run. A drag holds only a delta, so it needs the
            // last frame's touch to start from; without one the entry is passed over.
            if (auto d = rec.drags.find(rt.time().frameCount + 1); d != rec.drags.end() && lastTouch) {
                fed.touches = {replay::dragTouch(*lastTouch, d->second)};
                rt.input().restore(fed);
            }
            // Kept for frames without a drag entry too, since the next drag builds on it. No
            // finger or several clear it, as a drag stands for exactly one.
            lastTouch = fed.touches.size() == 1 ? std::optional<Touch>(fed.touches[0]) : std::nullopt;
            auto it = rec.durations.find(rt.time().frameCount + 1);
            if (!stage.frame(it == rec.durations.end() ? fixed : it->second)) stopped = closed = true;
        }
        return !stopped;
    };
    auto diverged = [&](uint64_t frame, const std::string& why) {
        err << "scopeline: the replay parts from the recording at frame " << frame << ": " << why << '\n';
        if (!sameData) err << "  (the data folder differs from the recorded run's)\n";
        err << "  the replay's profile: " << o.profileDir.string() << '\n';
        return kDiverged;
    };

    const int recordedExit = rec.end ? rec.end->value("exit", 0) : 0;
    // One hasher for the whole loop, because moving() relies on the objects noted by the last
    // full().
    replay::StateHasher hasher;
    for (const json& e : rec.events) {
        if (e.contains("label")) {
            runner.setLabel(e["label"].get<std::string>());
            continue;
        }
        const uint64_t f = e["f"].get<uint64_t>();
        if (e.contains("scene") || e.contains("hash") || e.contains("moved")) {
            // State is compared after frame f has run, whereas input, clock and commands below are
            // applied after f - 1, so that frame f sees them. A hash at 60 is checked with
            // frameCount at 60, an input for 60 is fed at 59.
            if (!frameTo(f)) break;
            if (e.contains("scene") && rt.activeScene() != e["scene"].get<std::string>())
                return diverged(f, "the scene is \"" + rt.activeScene() + "\", the recording has \"" +
                                       e["scene"].get<std::string>() + "\"");
            if (e.contains("hash") || e.contains("moved")) {
                const bool full = e.contains("hash");
                const std::string now = full ? hasher.full(rt) : hasher.moving(rt);
                const std::string recorded = e[full ? "hash" : "moved"].get<std::string>();
                if (now != recorded) return diverged(f, "the game state differs from the recording's: " +
                                                            replay::stateDifference(now, recorded));
            }
            continue;
        }
        if (!frameTo(f - 1)) break;
        if (e.contains("sync")) {
            rt.platform().clock.applyResync(std::chrono::milliseconds(e["sync"].get<long long>()));
        } else if (e.contains("in")) {
            try {
                rt.input().restore(replay::inputFrom(e["in"], rt.input().fed()));
            } catch (const std::exception& x) {
                err << "scopeline: " << opt.file.string() << ": bad input at frame " << f << " (" << x.what() << ")\n";
                return 2;
            }
        } else if (e.contains("cmd")) {
            ScriptLine l;
            try {
                l.args = e["cmd"].get<std::vector<std::string>>();
                l.number = e.value("line", 0);
                l.text = e.value("text", joined(l.args));
            } catch (const json::exception& x) {
                err << "scopeline: " << opt.file.string() << ": bad command at frame " << f << '\n';
                return 2;
            }
            // Tested before execute(), so that an unknown command ends with 2 and is not reported
            // as a divergence.
            if (l.args.empty() || !ScriptRunner::commands().count(l.args[0])) {
                err << "scopeline: the recording uses a command this build does not have: " << l.text << '\n';
                return 2;
            }
            // A failing command is part of the run, not an error of the replay: its text is
            // compared with the recorded one, empty meaning that the command held. The same
            // failure on both sides lets the replay go on.
            std::string failure;
            try {
                runner.execute(l);
            } catch (const std::exception& x) {
                failure = runner.failureText(l, x);
            }
            const std::string recorded = e.value("fail", std::string{});
            if (failure != recorded) {
                if (recorded.empty()) return diverged(f, "`" + l.text + "` fails in the replay but held when recorded:\n  " + failure);
                if (failure.empty()) return diverged(f, "`" + l.text + "` holds in the replay but failed when recorded:\n  " + recorded);
                return diverged(f, "`" + l.text + "` fails otherwise than when recorded:\n  now: " + failure +
                                       "\n  recorded: " + recorded);
            }
            if (!failure.empty() && recordedExit != 0) err << failure << '\n';  // the recorded failure, again
        }
    }
    auto stoppedEarly = [&] {
        out << "scopeline: replay stopped at frame " << rt.time().frameCount
            << (closed ? ": the window was closed\n" : " as asked\n");
        return 0;
    };
    // The loop breaks only when frameTo() stopped, so the end checks are skipped here: the final
    // settings can be compared only at the recorded last frame.
    if (stopped) return stoppedEarly();
    if (!rec.end) {
        out << "scopeline: the recording ends at frame " << rt.time().frameCount
            << " without its end line: the run crashed or was killed there\n";
        return 0;
    }
    // Runs the frames left after the last event, so that the settings are compared at the frame
    // where the recorded run ended.
    if (!frameTo(rec.end->value("frames", uint64_t{0}))) return stoppedEarly();
    if (replay::settingsDigest(rt.settings()) != rec.end->value("settings", std::string{}))
        return diverged(rt.time().frameCount, "the stored settings at the end differ from the recording's");
    out << "scopeline: replayed " << rt.time().frameCount << " frames of " << opt.file.filename().string()
        << ": the same run to the end (profile " << o.profileDir.string() << ")\n";
    return recordedExit;
}

}  // namespace scope
