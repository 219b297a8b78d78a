// Two games played one after the other in the same process are the same run: nothing a game
// keeps (a process-wide flag, a cache, a subscription, a generator) outlives its host and
// changes the next one. The in-process kill-cam and the tests rely on it, as a player relies
// on a relaunch being a fresh start.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/ScriptRunner.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kEvery = 60;  // frames between the hashes compared

struct Played {
    std::vector<std::string> hashes;  // every kEvery frames
    std::string settings;
    int exit = -1;
};

// Plays on a fresh profile in this process: `drive` steps the game's frames with `frame`.
Played play(const std::function<int(GameHost&, const std::function<void()>& frame)>& drive) {
    Played p;
    TempDir profile;
    HostOptions o;
    o.dataDir = SCOPELINE_DATA_DIR;
    o.profileDir = profile.path();
    GameHost host(o);
    const float dt = host.fixedStep();
    p.exit = drive(host, [&] {
        host.frame(dt);
        if (host.runtime().time().frameCount % kEvery == 0)
            p.hashes.push_back(replay::stateHash(host.runtime()));
    });
    p.settings = replay::settingsDigest(host.runtime().settings());
    return p;
}

Played play(const fs::path& script) {
    return play([&](GameHost& host, const std::function<void()>& frame) {
        std::string text, error;
        EXPECT_TRUE(ScriptRunner::readFile(script, text, error)) << error;
        ScriptRunner runner(host.runtime(), host.fixedStep(), frame);
        EXPECT_TRUE(runner.load(text, script.string(), error)) << error;
        EXPECT_TRUE(host.boot("", error)) << error;
        std::ostringstream out, err;
        const int exit = runner.run(out, err);
        EXPECT_EQ(exit, 0) << err.str();
        return exit;
    });
}

// The bot plays a level-mode mission with guards that hear its shots.
Played play(MissionId mission) {
    return play([&](GameHost& host, const std::function<void()>& frame) {
        std::string error;
        EXPECT_TRUE(host.boot("", error)) << error;
        AutoplayBot bot(host.runtime(), host.fixedStep(), frame);
        const MissionReport r = bot.play(mission);
        EXPECT_EQ(r.outcome, MissionReport::Outcome::Success) << r.detail;
        return static_cast<int>(r.outcome);
    });
}

void expectAlike(const Played& first, const Played& second) {
    ASSERT_FALSE(first.hashes.empty());
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i)
        ASSERT_EQ(first.hashes[i], second.hashes[i])
            << "frame " << (i + 1) * kEvery << ": " << replay::stateDifference(second.hashes[i], first.hashes[i]);
    EXPECT_EQ(first.settings, second.settings);
    EXPECT_EQ(first.exit, second.exit);
}

TEST(SameProcess, ASecondGamePlaysAsTheFirst) {
    const fs::path scenarios = fs::path(SCOPELINE_SOURCE_DIR) / "tests/scenarios";
    for (const char* script : {"journey/new_player.txt", "frontend/daily_reward.txt", "mission/story_opening.txt"}) {
        SCOPED_TRACE(script);
        const Played first = play(scenarios / script);
        const Played second = play(scenarios / script);
        expectAlike(first, second);
    }
}

// A component destroyed with its game (never disabled first) leaves no subscriber behind: the
// second game's first shot once called into the first game's freed guards.
TEST(SameProcess, ASecondMissionWithGuardsPlaysAsTheFirst) {
    const Played first = play(MissionId::quest(2));
    const Played second = play(MissionId::quest(2));
    expectAlike(first, second);
}

}  // namespace
}  // namespace scope::test
