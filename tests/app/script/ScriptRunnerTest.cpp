// The scenario language: what passes, what fails (exit 1) and what is malformed (exit 2).
#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>

#include "app/host/CommandLine.h"
#include "platform/DeviceClock.h"
#include "app/script/ScriptRunner.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Gives each test a small two-scene world standing in Menu, and a run() that answers with the same
// 0, 1 and 2 the program exits with.
class Scripts : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"Menu", "Level"});
        // The objects are chosen for the commands that use them: Play's click rewrites Label,
        // Locked refuses a press, Volume rounds to whole numbers, Hidden starts inactive, and
        // Holder's target leads back to Label. The tests below depend on these names and values.
        scene("Menu", R"({"objects": [
            {"name": "Canvas", "children": [
                {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
                    {"target": "/Canvas/Label:Text", "op": "SetText", "arg": "pressed"}]}}]},
                {"name": "Locked", "components": [{"type": "Button", "fields": {"interactable": false}}]},
                {"name": "Label", "components": [{"type": "Text", "fields": {"text": "Ready to go"}}]},
                {"name": "Volume", "components": [{"type": "Slider", "fields": {"maxValue": 10, "wholeNumbers": true}}]},
                {"name": "Hidden", "active": false}]},
            {"name": "Holder", "components": [{"type": "ClipHolder", "fields": {"clips": [
                {"name": "in", "length": 0.5}, {"name": "out", "length": 1.5}], "target": "/Canvas/Label"}}]}]})");
        // Ground exists in this scene alone, so finding it active shows that the load took place.
        scene("Level", R"({"objects": [{"name": "Ground"}]})");
        start("Menu");
    }
    // Both out and err may be null. After a load failure out is left untouched and err holds the
    // load message; otherwise err is replaced by what the run wrote, even if that is empty.
    int run(const std::string& script, std::string* out = nullptr, std::string* err = nullptr) {
        // The runner advances the game through this callback, one frame at a time. The step given
        // to the runner and the one given to the runtime are the same 1/60 and should be changed
        // together.
        ScriptRunner r(*rt, 1.0f / 60, [&] { rt->frame(1.0f / 60); });
        std::string loadError;
        // Loading covers the whole text before run() is called, which is why a malformed last line
        // keeps the first line from taking effect.
        if (!r.load(script, "t.txt", loadError)) {
            if (err) *err = loadError;
            return 2;
        }
        std::ostringstream o, e;
        int rc = r.run(o, e);
        if (out) *out = o.str();
        if (err) *err = e.str();
        return rc;
    }
};

// Records a clip list and a reference, to exercise paths through fields.
}  // namespace
}  // namespace scope::test

#include "platform/media/AnimationClips.h"
namespace scope::test {
class ClipHolder : public Behaviour {
    SCOPE_COMPONENT(ClipHolder, Behaviour)
public:
    std::vector<ClipInfo> clips;
    Ref<GameObject> target;
    // The names given here are the ones the scene data and the script paths use, as in
    // ClipHolder.clips[1].length; renaming one means changing the scripts too.
    static void describe(TypeBuilder<ClipHolder>& t) { t.field("clips", &ClipHolder::clips).field("target", &ClipHolder::target); }
};
SCOPE_REGISTER(ClipHolder);

namespace {

TEST_F(Scripts, PassingScriptExitsZero) {
    std::string out;
    // The lines share one game, so order matters: "Ready to go" is checked before the press
    // replaces it, and the label is reached through Holder's target only afterwards. Indexes start
    // at 0, so clips[1] is "out" with length 1.5. Sliding to 3.4 reads back as 3 because the
    // slider takes whole numbers. A path that names nothing satisfies "no" in expect-active.
    EXPECT_EQ(run(R"(# a comment line
expect-scene Menu
expect-text /Canvas "Ready to go"
press /Canvas/Play
expect-text /Canvas/Label pressed
expect-text "$ClipHolder:ClipHolder.target" pressed
expect-field /Holder ClipHolder.clips[1].length 1.5
expect-field /Holder ClipHolder.clips[0].name in
slide /Canvas/Volume 3.4
expect-field /Canvas/Volume Slider.value 3
set-field /Canvas/Volume Slider.maxValue 20
expect-field /Canvas/Volume Slider.maxValue 20
set-key Coins int 250
expect-key Coins 250
set-key Name string "two words"
expect-key Name "two words"
delete-key Coins
expect-key Coins absent
expect-active /Canvas/Hidden no
expect-active /Nowhere no
call /Canvas/Label Text.SetText "called it"
expect-text /Canvas/Label "called it"
print /Holder ClipHolder.clips[1]
mark
load Level
until-scene Level 2
expect-active /Ground yes
expect-time-scale 1
wait-game 0.5
network off
clock +24
)", &out), 0);
    // Only the second clip has this length, so the text also proves that print followed the index.
    EXPECT_NE(out.find("\"length\":1.5"), std::string::npos) << out;
    // The last two script lines print nothing to check, so their effect is read from the platform
    // itself; +24 is counted in hours.
    EXPECT_FALSE(rt->platform().networkReachable);
    EXPECT_EQ(rt->platform().clock.jumped(), std::chrono::hours(24));
}

TEST_F(Scripts, FailedExpectationExitsOneNamingTheLineAndWhatWasFound) {
    // The mention is a fragment looked for anywhere in the error text, so the rest of a message
    // may be reworded freely.
    struct Case {
        const char* script;
        const char* mention;
    } cases[] = {
        {"frames 1\nexpect-scene Level\n", "t.txt:2"},
        {"expect-text /Canvas/Label \"Nope\"\n", "\"Ready to go\""},
        {"press /Canvas/Locked\n", "not interactable"},
        {"press /Canvas/Hidden\n", "no button"},
        {"expect-key Missing 3\n", "absent"},
        {"expect-field /Holder ClipHolder.clips[5].length 1\n", "[5]"},
        {"expect-active /Canvas/Hidden yes\n", "inactive"},
        {"until-scene Level 0.2\n", "scene \"Menu\""},
        {"expect-log \"never said\"\n", "none since the mark"},
        {"expect-active /Ghost/Path yes\n", "names no object"},
        {"expect-time-scale 0\n", "found"},
    };
    // The cases run one after another in the same game. Several rely on Menu's objects and one on
    // Menu still being the current scene, so a case that loaded another scene would upset those
    // after it.
    for (const Case& c : cases) {
        std::string err;
        // Exit 1 rather than 2 also shows that the script was well formed. Index [5] in a list of
        // two is such a case: it can be written, and fails only when looked up.
        EXPECT_EQ(run(c.script, nullptr, &err), 1) << c.script;
        EXPECT_NE(err.find(c.mention), std::string::npos) << c.script << "\n" << err;
    }
}

TEST_F(Scripts, MalformedScriptExitsTwoBeforeAnythingRuns) {
    // Lines are counted from 1 and include the set-key line put before each script, so "fly" on
    // the second line here is reported as t.txt:3. Among the numbers, 3000000000 is past the
    // largest 32-bit int and 1e39 past the largest float.
    struct Case {
        const char* script;
        const char* mention;
    } cases[] = {
        {"frames 1\nfly away\n", "t.txt:3: unknown command \"fly\""},
        {"expect-text /A \"unclosed\n", "t.txt:2: unclosed double quote"},
        {"frames\n", "usage: frames N"},
        {"frames 1 2\n", "usage: frames N"},
        {"frames many\n", "not a number"},
        {"set-key A bool 1\n", "int, float or string"},
        {"expect-active /Canvas maybe\n", "yes or no"},
        // Numbers a conversion could not hold are malformed, not quietly wrapped.
        {"frames 3000000000\n", "t.txt:2: \"3000000000\" is not a number: expected a whole number from 0 to 2147483647"},
        {"frames -1\n", "a whole number"},
        {"frames 1.5\n", "a whole number"},
        {"until-scene Level 1e300\n", "t.txt:2: \"1e300\" is not a time from 0 to"},
        {"wait 1e300\n", "not a time"},
        {"wait -2\n", "not a time"},
        {"wait-game nan\n", "not a time"},
        {"drag 1e39 0\n", "\"1e39\" is not a number"},
        {"clock +1e20\n", "clock moves at most"},
        {"press /Holder:ClipHolder.target[99999999999]\n", "t.txt:2: press /Holder:ClipHolder.target[99999999999]"},
        {"expect-field /Holder ClipHolder.clips[99999999999].name in\n", "malformed index [99999999999]"},
        {"press Canvas/Play\n", "must start with"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(run(std::string("set-key Before int 1\n") + c.script, nullptr, &err), 2) << c.script;
        EXPECT_NE(err.find(c.mention), std::string::npos) << c.script << "\n" << err;
    }
    // Clearing the key first means the check below speaks for the next run alone. There the valid
    // set-key line comes before the unknown command, so finding no key shows that it was not
    // carried out.
    rt->settings().DeleteKey("Before");
    EXPECT_EQ(run("set-key Before int 1\nfly away\n"), 2);
    EXPECT_FALSE(rt->settings().HasKey("Before")) << "a script with an unknown command does not start at all";
}

TEST(CommandLineFlags, BadFlagsAreNamed) {
    // The arguments start at the first flag, without a program name. The two clock cases differ:
    // one lacks a time of day, the other is fully written but names 30 February.
    struct Case {
        std::vector<std::string> args;
        const char* mention;
    } cases[] = {
        {{"--headless", "--fps", "0"}, "--fps"},
        {{"--headless", "--seed", "-3"}, "--seed"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--bogus"}, "unknown flag \"--bogus\""},
        {{"--size", "800by600"}, "--size"},
        {{"--autoplay", "--quest", "12"}, "--quest"},
        {{"--autoplay", "--quest", "1", "--story", "2"}, "exclude"},
        {{"--headless", "--clock-start", "2026-01-05"}, "--clock-start needs a moment"},
        {{"--headless", "--clock-start", "2026-02-30T09:00:00Z"}, "2026-02-30T09:00:00Z"},
    };
    for (const Case& c : cases) {
        // A fresh object each time, so flags accepted before a failure do not carry over into the
        // next case.
        CommandLine cl;
        std::string err;
        EXPECT_FALSE(cl.parse(c.args, err));
        EXPECT_NE(err.find(c.mention), std::string::npos) << err;
    }
    CommandLine ok;
    std::string err;
    // The parse must succeed before the fields are worth comparing, hence ASSERT here and EXPECT
    // below.
    ASSERT_TRUE(ok.parse({"--headless", "--seed", "42", "--fps", "30", "--max-frames", "10", "--size", "640x360",
                          "--clock-start", "2030-06-01T12:00:00+02:00"},
                         err))
        << err;
    // Noon at +02:00 is 10:00 UTC, so the offset has to be subtracted for the two moments to be
    // equal.
    EXPECT_EQ(ok.clockStart, DeviceClock::parse("2030-06-01T10:00:00Z"));
    EXPECT_EQ(ok.seed, 42u);
    EXPECT_EQ(ok.fps, 30);
    EXPECT_EQ(ok.width, 640);
}

// The real program: each exit code end to end.
TEST(ProgramExitCodes, ZeroOneAndTwo) {
    TempDir d;
    // The smallest data the program can start from: a start scene and the file it lives in.
    // Scripts and profile share the same temporary directory.
    d.write("build.json", R"({"start": "S", "scenes": {"S": "scenes/S.json"}})");
    d.write("scenes/S.json", R"({"objects": [{"name": "Root"}]})");
    d.write("ok.txt", "expect-scene S\nexpect-active /Root yes\n");
    d.write("fail.txt", "expect-scene Elsewhere\n");
    d.write("bad.txt", "jump\n");
    // A run that did not exit normally gives -1, which matches none of the expected codes, so a
    // crash cannot pass for a reported error. Output is discarded because only the code counts
    // here.
    auto exitCode = [&](const std::string& args) {
        std::string cmd = std::string(SCOPELINE_BINARY_DIR) + "/scopeline --headless --data " + d.path().string() +
                          " --profile " + (d.path() / "profile").string() + " " + args + " >/dev/null 2>&1";
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    EXPECT_EQ(exitCode("--script " + (d.path() / "ok.txt").string()), 0);
    EXPECT_EQ(exitCode("--script " + (d.path() / "fail.txt").string()), 1);
    EXPECT_EQ(exitCode("--script " + (d.path() / "bad.txt").string()), 2);
    // From here the fault lies outside the script's text: an unreadable number, a scene that
    // build.json does not list, and a script path that is a folder or does not exist. Between
    // them, a plain run that stops at its frame limit gives 0.
    EXPECT_EQ(exitCode("--fps nope"), 2);
    EXPECT_EQ(exitCode("--start-scene Missing"), 2);
    EXPECT_EQ(exitCode("--max-frames 5"), 0);
    EXPECT_EQ(exitCode("--script " + d.path().string()), 2) << "a folder is no script";
    EXPECT_EQ(exitCode("--script " + (d.path() / "missing.txt").string()), 2);
    // Scene data the JSON library would throw on ends in the loader's error, not an abort.
    d.write("scenes/S.json", R"({"objects": [{"name": "Root", "$root": "yes"}]})");
    EXPECT_EQ(exitCode("--max-frames 5"), 2);
    // The start scene is now a number where a name is expected: still valid JSON, but of the wrong
    // type.
    d.write("build.json", R"({"start": 5, "scenes": {"S": "scenes/S.json"}})");
    EXPECT_EQ(exitCode("--max-frames 5"), 2);
}

}  // namespace
}  // namespace scope::test
