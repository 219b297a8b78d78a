// A desktop-style run (measured frame times, a following device clock, taps and an advert
// clicked and closed from the window, keys and touches) is recorded and replays as the same
// run; a recording that lost one of its inputs parts from the run, and the replay says where.
//
// The replays run through the program, as a player's would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/host/GameHost.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/RunRecording.h"
#include "app/replay/RunReplay.h"
#include "app/script/CommandJournal.h"
#include "app/script/ScriptPath.h"
#include "platform/devices/ServicesSystem.h"
#include "platform/ui/Button.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

namespace fs = std::filesystem;

class DesktopStyleRun : public ::testing::Test {
protected:
    TempDir profile, replayed;
    std::unique_ptr<GameHost> host;
    RunRecorder* recorder = nullptr;
    int frameNo = 0;

    void SetUp() override {
        HostOptions o;
        o.dataDir = SCOPELINE_DATA_DIR;
        o.profileDir = profile.path();
        o.followWallClock = true;
        host = std::make_unique<GameHost>(o);
        RunRecorder::Options ro;
        ro.mode = "desktop";
        recorder = RunRecorder::start(*host, ro);
        ASSERT_NE(recorder, nullptr);
        std::string err;
        ASSERT_TRUE(host->boot("", err)) << err;
    }
    Runtime& rt() { return host->runtime(); }
    // Measured frames: never quite the fixed step.
    void frames(int n) {
        for (int i = 0; i < n; ++i) host->frame(0.0161f + 0.0007f * static_cast<float>(++frameNo % 5));
    }
    // What the desktop does on a tap: the journal hears it as the script line, then the click.
    void tap(const std::string& path) {
        GameObject* o = rt().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        Button* b = o->GetComponentInChildren<Button>(true);
        ASSERT_TRUE(b && b->tappable()) << path;
        CommandJournal::note(rt(), {"press", scriptPathOf(b->gameObject())});
        b->click();
    }
    void until(const std::string& scene) {
        for (int i = 0; i < 600 && rt().activeScene() != scene; ++i) frames(1);
        ASSERT_EQ(rt().activeScene(), scene);
    }
    void untilActive(const std::string& path) {
        for (int i = 0; i < 600; ++i) {
            GameObject* o = rt().FindPath(path);
            if (o && o->activeInHierarchy()) return;
            frames(1);
        }
        FAIL() << path << " never became active";
    }
    // `scopeline --replay FILE --profile DIR ARGS`: its exit code, with its output in `out`.
    int replay(const fs::path& file, const fs::path& profile, const std::string& args, std::string& out) {
        const fs::path log = profile.string() + ".out";
        const std::string cmd = std::string(SCOPELINE_BINARY_DIR) + "/scopeline --replay '" + file.string() +
                                "' --headless --profile '" + profile.string() + "' " + args + " > '" + log.string() +
                                "' 2>&1";
        const int status = std::system(cmd.c_str());
        out = readAll(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DesktopStyleRun, ReplaysAsTheSameRunAndAMissingInputIsFound) {
    frames(2);
    tap("/Consent/Card/Accept");
    until("MainMenu");
    untilActive("/MainMenu/MenuPanel");
    tap("/MainMenu/MenuPanel/OnBoard/GotIt");
    rt().input().keyTap("escape");
    rt().input().addTouch({0, {640, 360}, {}, TouchPhase::Began});
    frames(1);
    rt().input().addTouch({0, {700, 380}, {60, 20}, TouchPhase::Moved});
    frames(1);
    tap("/MainMenu/MenuPanel/FreeCoins");
    frames(40);
    LocalAdNetwork& ads = services(rt()).localAds();
    ASSERT_TRUE(ads.shownFormat());
    ASSERT_TRUE(ads.clickShown());
    CommandJournal::note(rt(), {"ad-click", "rewarded"});
    frames(2);
    CommandJournal::note(rt(), {"ad-close"});
    ads.closeShown(true);
    frames(30);
    ASSERT_EQ(rt().settings().GetInt("TotalScore"), 100);
    recorder->finish(0);
    const fs::path file = recorder->file();
    host.reset();

    const std::string text = readAll(file);
    EXPECT_NE(text.find("\"mode\":\"following\""), std::string::npos);
    EXPECT_NE(text.find("\"dt\":["), std::string::npos) << "measured frame times are kept";
    EXPECT_NE(text.find("\"sync\":"), std::string::npos) << "frames ran faster than the machine's clock";
    EXPECT_NE(text.find("[\"press\",\"/MainMenu/MenuPanel/FreeCoins\"]"), std::string::npos);
    EXPECT_NE(text.find("[\"ad-click\",\"rewarded\"]"), std::string::npos);
    EXPECT_NE(text.find("\"down\":[\"escape\"]"), std::string::npos);
    EXPECT_NE(text.find("\"drag\":[[60,20]]"), std::string::npos) << "the held finger's move alone";
    const std::string version = replay::dataVersion(SCOPELINE_DATA_DIR);
    EXPECT_NE(text.find("\"data\":\"" + version + "\""), std::string::npos)
        << "the data version, taken aside, is written into the first line: " << text.substr(0, text.find('\n'));

    std::string out;
    const fs::path same = replayed.path() / "same";
    EXPECT_EQ(replay(file, same, "", out), 0) << out;
    EXPECT_NE(out.find("the same run to the end"), std::string::npos) << out;
    EXPECT_EQ(readAll(profile.path() / "analytics.jsonl"), readAll(same / "analytics.jsonl"));

    // The same recording without its advert close: the reward is never paid.
    std::string cut = text;
    const size_t at = cut.find("\"cmd\":[\"ad-close\"]");
    ASSERT_NE(at, std::string::npos);
    const size_t from = cut.rfind('\n', at) + 1;
    cut.erase(from, cut.find('\n', at) + 1 - from);
    std::ofstream(replayed.path() / "cut.replay", std::ios::binary) << cut;
    EXPECT_EQ(replay(replayed.path() / "cut.replay", replayed.path() / "cut", "", out), RunReplay::kDiverged) << out;
    EXPECT_NE(out.find("parts from the recording at frame"), std::string::npos) << out;
    EXPECT_NE(out.find("stored settings"), std::string::npos) << out;

    // A run that ended before its data version was taken: replayed with this data, saying so.
    std::string unversioned = text;
    unversioned.replace(unversioned.find(version), version.size(), replay::kDataPending);
    std::ofstream(replayed.path() / "unversioned.replay", std::ios::binary) << unversioned;
    EXPECT_EQ(replay(replayed.path() / "unversioned.replay", replayed.path() / "unversioned", "", out), 0) << out;
    EXPECT_NE(out.find("does not say which data it was made with"), std::string::npos) << out;
    EXPECT_NE(out.find("the same run to the end"), std::string::npos) << out;

    // --until-frame stops early and says so.
    EXPECT_EQ(replay(file, replayed.path() / "early", "--until-frame 10", out), 0) << out;
    EXPECT_NE(out.find("stopped at frame 10"), std::string::npos) << out;
}

// The data version's cache spares reading files that did not change, and never hides one
// that did: an edit of the same size, a cache left by another data folder, a torn cache.
TEST(ReplayFiles, TheDataVersionSeesEveryEditThroughItsCache) {
    TempDir d;
    const fs::path data = d.path() / "data", cache = d.path() / "cache" / "data-version.txt";
    d.write("data/scenes/a.json", "{\"x\": 1}");
    d.write("data/audio/b.wav", "RIFF");
    const std::string plain = replay::dataVersion(data);
    EXPECT_EQ(replay::dataVersion(data, cache), plain) << "made the cache";
    EXPECT_EQ(replay::dataVersion(data, cache), plain) << "read from the cache";
    d.write("data/scenes/a.json", "{\"x\": 2}");
    const std::string edited = replay::dataVersion(data);
    EXPECT_NE(edited, plain);
    EXPECT_EQ(replay::dataVersion(data, cache), edited);
    fs::copy(data, d.path() / "other", fs::copy_options::recursive);
    d.write("other/scenes/a.json", "{\"x\": 3}");
    EXPECT_EQ(replay::dataVersion(d.path() / "other", cache), replay::dataVersion(d.path() / "other"));
    std::ofstream(cache, std::ios::binary) << (data.string() + "\n12 x");
    EXPECT_EQ(replay::dataVersion(data, cache), edited);
    // A cache an older build left (its own hashes, under the folder alone) is not taken,
    // even where every size and time still match.
    std::string older = fs::absolute(data).lexically_normal().string() + "\n";
    for (const char* f : {"audio/b.wav", "scenes/a.json"}) {
        struct stat st {};
        ASSERT_EQ(::stat((data / f).c_str(), &st), 0);
        const long long mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        older += std::to_string(st.st_size) + " " + std::to_string(mtime) + " 1 " + f + "\n";
    }
    std::ofstream(cache, std::ios::binary) << older;
    EXPECT_EQ(replay::dataVersion(data, cache), edited);
}

// A new recording prunes the profile's older ones (by their names, which start with the moment
// they were made): it keeps the newest while they number fewer than kRecordingsKept and come
// to no more than kBytesKept together, its own not counted. Big ones are sparse: no disk used.
TEST(ReplayFiles, ANewRecordingPrunesTheOldOnesByCountAndSize) {
    struct Old {
        int count;
        uintmax_t bytesEach;
    };
    struct Case {
        const char* what;
        std::vector<Old> oldestFirst;
        size_t kept;  // the newest this many old ones stay
    } cases[] = {
        {"a few small ones", {{3, 100}}, 3},
        {"too many", {{RunRecorder::kRecordingsKept + 5, 100}}, RunRecorder::kRecordingsKept - 1},
        {"too big together", {{4, 100}, {3, RunRecorder::kBytesKept / 3 + 1}}, 2},
        {"one bigger than all", {{2, 100}, {1, RunRecorder::kBytesKept + 1}}, 0},
    };
    for (const Case& c : cases) {
        TempDir profile;
        const fs::path folder = profile.path() / "replays";
        fs::create_directories(folder);
        std::vector<fs::path> old;
        for (const Old& o : c.oldestFirst)
            for (int i = 0; i < o.count; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "run-20260101T0000%02zuZ-1.replay", old.size());
                old.push_back(folder / name);
                std::ofstream(old.back(), std::ios::binary) << "{}\n";
                fs::resize_file(old.back(), o.bytesEach);
            }
        std::ofstream(folder / "notes.txt") << "not a recording";
        HostOptions ho;
        ho.dataDir = SCOPELINE_DATA_DIR;
        ho.profileDir = profile.path();
        GameHost host(ho);
        RunRecorder* rec = RunRecorder::start(host, {});
        ASSERT_NE(rec, nullptr) << c.what;
        rec->finish(0);
        for (size_t i = 0; i < old.size(); ++i)
            EXPECT_EQ(fs::exists(old[i]), i + c.kept >= old.size()) << c.what << ": " << old[i].filename();
        EXPECT_TRUE(fs::exists(rec->file())) << c.what;
        EXPECT_TRUE(fs::exists(folder / "notes.txt")) << c.what;
    }
}

TEST(ReplayFiles, BadRecordingsAreRefusedWithTheReason) {
    TempDir d;
    struct Case {
        const char* text;
        const char* mention;
    } cases[] = {
        {"", "empty recording"},
        {"{\"replay\":99}\n", "not a recording of this game"},
        {"{\"replay\":1,\"seed\":1}\n", "made by an older build (format 1)"},
        {"not json\n{\"f\":1}\n", "not a JSON object"},
        {"{\"replay\":2,\"seed\":1,\"fps\":60,\"clock\":{\"start\":\"yesterday\"}}\n", "a bad first line"},
        {"{\"replay\":2}\n{\"cmd\":[\"press\",\"/A\"]}\n", "key 'f' not found"},
        {"{\"replay\":2,\"seed\":1,\"fps\":60,\"clock\":{\"start\":\"2026-01-05T09:00:00Z\"}}\n{\"f\":1,\"scene\":5}\n",
         "a bad value in the recording"},
    };
    int i = 0;
    for (const Case& c : cases) {
        fs::path f = d.path() / ("bad" + std::to_string(i++) + ".replay");
        std::ofstream(f, std::ios::binary) << c.text;
        ReplayOptions ro;
        ro.file = f;
        ro.dataDir = SCOPELINE_DATA_DIR;
        ro.profileDir = d.path() / "profile";
        std::ostringstream out, err;
        EXPECT_EQ(RunReplay::run(ro, out, err), 2) << c.text;
        EXPECT_NE(err.str().find(c.mention), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace scope::test
