// Two games played one after the other in the same process are the same run: nothing a game
// keeps (a process-wide flag, a cache, a subscription, a generator) outlives its host and
// changes the next one. The in-process kill-cam and the tests rely on it, as a player relies
// on a relaunch being a fresh start.
#include <gtest/gtest.h>

#include <sstream>

#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/ScriptRunner.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

namespace fs = std::filesystem;

struct Played {
    std::vector<std::string> hashes;  // every 60th frame
    std::string settings;
    int exit = -1;
};

// Plays the script on a fresh profile in this process.
Played play(const fs::path& script) {
    Played p;
    TempDir profile;
    HostOptions o;
    o.dataDir = SCOPELINE_DATA_DIR;
    o.profileDir = profile.path();
    GameHost host(o);
    std::string text, error;
    EXPECT_TRUE(ScriptRunner::readFile(script, text, error)) << error;
    const float dt = host.fixedStep();
    ScriptRunner runner(host.runtime(), dt, [&] {
        host.frame(dt);
        if (host.runtime().time().frameCount % replay::kHashEvery == 0)
            p.hashes.push_back(replay::stateHash(host.runtime()));
    });
    EXPECT_TRUE(runner.load(text, script.string(), error)) << error;
    EXPECT_TRUE(host.boot("", error)) << error;
    std::ostringstream out, err;
    p.exit = runner.run(out, err);
    EXPECT_EQ(p.exit, 0) << err.str();
    p.settings = replay::settingsDigest(host.runtime().settings());
    return p;
}

TEST(SameProcess, ASecondGamePlaysAsTheFirst) {
    const fs::path scenarios = fs::path(SCOPELINE_SOURCE_DIR) / "tests/scenarios";
    for (const char* script : {"journey/new_player.txt", "frontend/daily_reward.txt", "mission/story_opening.txt"}) {
        SCOPED_TRACE(script);
        const Played first = play(scenarios / script);
        const Played second = play(scenarios / script);
        ASSERT_FALSE(first.hashes.empty());
        ASSERT_EQ(first.hashes.size(), second.hashes.size());
        for (size_t i = 0; i < first.hashes.size(); ++i)
            ASSERT_EQ(first.hashes[i], second.hashes[i])
                << "frame " << (i + 1) * replay::kHashEvery << ": "
                << replay::stateDifference(second.hashes[i], first.hashes[i]);
        EXPECT_EQ(first.settings, second.settings);
    }
}

}  // namespace
}  // namespace scope::test
