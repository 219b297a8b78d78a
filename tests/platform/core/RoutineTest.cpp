// Routine timing: the first step runs at once, waits measure game time without drift,
// a zero wait resumes on the next frame, a frozen clock holds every non-zero wait; a
// condition wait keeps exactly the values it owns and lets go of them when it ends.
#include <memory>

#include "Probe.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Checks how routines are timed, stopped and cleaned up. SetUp starts a scene with one Probe,
// which owns the routines, and the tests then step frames of 1/60 s and see how far a routine got.
// The timing tests share steps(), whose log grows from one entry to three as its two waits end.
// Later tests count references and live routines to show that finished, stopped and orphaned
// routines let go of what they held.
class Routines : public RuntimeFixture {
protected:
    Probe* p = nullptr;
    void SetUp() override {
        buildList({"S"});
        scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
        start("S");
        p = at("/A")->GetComponent<Probe>();
    }
};

// The coroutine keeps `log` and `rt` as references, so both must outlive it. Entries 2 and 3 carry
// the frame number in which their wait ended, which lets a test check the exact frame.
Routine steps(std::vector<std::string>& log, Runtime& rt, double first, double second) {
    log.push_back("1");
    co_await wait(first);
    log.push_back("2@" + std::to_string(rt.time().frameCount));
    co_await wait(second);
    log.push_back("3@" + std::to_string(rt.time().frameCount));
}

TEST_F(Routines, FirstStepRunsAtOnceAndZeroWaitResumesNextFrame) {
    std::vector<std::string> log;
    uint64_t f0 = rt->time().frameCount;
    p->StartRoutine(steps(log, *rt, 0, 0));
    EXPECT_EQ(log, std::vector<std::string>{"1"});
    frames(1);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2@" + std::to_string(f0 + 1), "3@" + std::to_string(f0 + 2)}));
}

TEST_F(Routines, WaitStartedInsideAFrameNeverEndsInThatFrame) {
    std::vector<std::string> log;
    frames(1);
    // A wait shorter than one frame, started between frames, ends in the next frame.
    p->StartRoutine(steps(log, *rt, 0.001, 0.001));
    uint64_t f = rt->time().frameCount;
    frames(2);
    // The second wait begins inside frame f + 1 and is far shorter than 1/60 s, yet it ends in f +
    // 2: a wait cannot end in the frame that began it.
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2@" + std::to_string(f + 1), "3@" + std::to_string(f + 2)}));
}

TEST_F(Routines, LongWaitsDoNotDriftOverManyFrames) {
    std::vector<std::string> log;
    p->StartRoutine(steps(log, *rt, 1.5, 100));
    frames(89);  // 89/60 s = 1.483 s
    EXPECT_EQ(log.size(), 1u);
    frames(1);  // 90/60 s = exactly 1.5 s
    EXPECT_EQ(log.size(), 2u);
    // 100 s is 6000 frames, counted from frame 90 where the first wait ended. Stopping one frame
    // short shows that rounding has not built up to even one frame.
    frames(6000 - 1);
    EXPECT_EQ(log.size(), 2u);
    frames(1);
    EXPECT_EQ(log.size(), 3u) << "100 s after the first wake, on the 6000th frame";
}

TEST_F(Routines, FrozenTimeHoldsNonZeroWaitsButNotZeroWaits) {
    std::vector<std::string> timed, zero;
    p->StartRoutine(steps(timed, *rt, 0.1, 0.1));
    p->StartRoutine(steps(zero, *rt, 0, 0));
    rt->time().setTimeScale(0, "test");
    frames(600);
    EXPECT_EQ(timed.size(), 1u);
    // Zero waits depend on frames and not on game time, so both ended although the clock stood
    // still.
    EXPECT_EQ(zero.size(), 3u);
    rt->time().setTimeScale(1, "test");
    // Six frames are 0.1 s, the full length of the wait: the 600 frozen frames counted for
    // nothing.
    frames(6);
    EXPECT_EQ(timed.size(), 2u);
}

TEST_F(Routines, TimeScaleStretchesWaits) {
    std::vector<std::string> log;
    rt->time().setTimeScale(0.5f, "test");
    p->StartRoutine(steps(log, *rt, 1, 100));
    // 119 frames at half speed give 119/120 s of game time, just short of the 1 s asked for.
    frames(119);
    EXPECT_EQ(log.size(), 1u);
    frames(1);
    EXPECT_EQ(log.size(), 2u) << "1 s of game time at half speed takes 2 s";
}

// A condition written in place with a capture that owns something is refused at compile
// time (g++ 12 destroys it twice once the routine suspends); the same condition passed by
// name, or one that only refers to the routine's locals, is taken.
using Shared = std::shared_ptr<bool>;
using OwningCondition = decltype([s = Shared()] { return *s; });
using ReferringCondition = decltype([](Shared* s) { return [s] { return **s; }; }(nullptr));
// A plain type here stands for a condition written in place, and an lvalue reference for one
// passed by name.
static_assert(!SafeWaitCondition<OwningCondition>);
// A std::function may own whatever its target captured, so it is refused in place as well.
static_assert(!SafeWaitCondition<std::function<bool()>>);
static_assert(SafeWaitCondition<OwningCondition&>);
static_assert(SafeWaitCondition<const OwningCondition&>);
// The inner lambda captures just a raw pointer, so it owns nothing that could be destroyed twice.
static_assert(SafeWaitCondition<ReferringCondition>);
static_assert(SafeWaitCondition<bool (*)()>);

TEST_F(Routines, ConditionWaitsHoldWhatTheyOwnUntilTheyEnd) {
    Shared byName = std::make_shared<bool>(false), byLocal = std::make_shared<bool>(false);
    Shared forgotten = std::make_shared<bool>(false);
    std::vector<std::string> log;
    // `flag` is taken by value, so the coroutine's frame holds a share of its own for as long as
    // the routine exists.
    auto waitOn = [](Shared flag, std::vector<std::string>& out, const char* tag, bool named) -> Routine {
        if (named) {
            auto ready = [flag] { return *flag; };
            co_await waitUntil(ready);
        } else {
            // Captures a reference to the parameter in the coroutine's frame, which stays alive
            // while the routine is suspended. No further share is taken.
            co_await waitUntil([&] { return *flag; });
        }
        out.push_back(std::string(tag) + (*flag ? ":set" : ":unset"));
    };
    p->StartRoutine(waitOn(byName, log, "name", true));
    p->StartRoutine(waitOn(byLocal, log, "local", false));
    RoutineHandle stopped = p->StartRoutine(waitOn(forgotten, log, "stopped", true));
    // The fourth share is the test's own `byName`. For `byLocal` the count of 2 is the test's
    // share plus the argument.
    EXPECT_EQ(byName.use_count(), 4) << "the routine's argument, its named condition and the waiting copy";
    EXPECT_EQ(byLocal.use_count(), 2) << "only the routine's argument";

    frames(3);
    EXPECT_TRUE(log.empty());
    *byName = *byLocal = *forgotten = true;
    // Its flag is already true, but no frame has looked at it since, so the stop wins and no
    // "stopped:set" is logged.
    p->StopRoutine(stopped);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"name:set", "local:set"}));
    frames(1);
    EXPECT_EQ(rt->scheduler().liveCount(), 0u);
    EXPECT_EQ(byName.use_count(), 1);
    EXPECT_EQ(byLocal.use_count(), 1);
    EXPECT_EQ(forgotten.use_count(), 1) << "a routine stopped while waiting frees its condition";
}

TEST_F(Routines, StoppingOneLeavesTheOthersAndAStopFromInsideIsSafe) {
    std::vector<std::string> a, b;
    RoutineHandle ha = p->StartRoutine(steps(a, *rt, 0.1, 0.1));
    p->StartRoutine(steps(b, *rt, 0.1, 0.1));
    p->StopRoutine(ha);
    // 12 frames are 0.2 s, enough for both waits of 0.1 s. The stopped routine keeps only the
    // entry it wrote on starting.
    frames(12);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 3u);
    RoutineHandle self;
    int after = 0;
    // `me` has to be a reference. The first step runs before StartRoutine returns, when `self` is
    // still empty; the handle is assigned by the time the routine resumes in the next frame and
    // uses it.
    self = p->StartRoutine([](Probe* pr, RoutineHandle& me, int& n) -> Routine {
        co_await nextFrame();
        pr->StopRoutine(me);  // ends at this suspension
        co_await nextFrame();
        ++n;
    }(p, self, after));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(rt->scheduler().liveCount(), 0u);
}

TEST_F(Routines, AnErrorInsideARoutineIsLoggedAndEndsOnlyIt) {
    p->StartRoutine([]() -> Routine {
        co_await nextFrame();
        // Thrown after a suspension, so it arises while a frame runs and not inside StartRoutine.
        // frames() still returns normally.
        throw std::runtime_error("boom");
    }());
    frames(2);
    EXPECT_TRUE(rt->log().containsSince(0, "Unhandled error in routine: boom"));
}

TEST_F(Routines, InvokeCallsAnOperationByNameAfterGameTime) {
    frames(1);
    journal().clear();
    p->Invoke("Ping", 0.25);
    // 14/60 s is 0.233 s, short of 0.25; the 15th frame reaches it exactly.
    frames(14);
    EXPECT_TRUE(journal().empty());
    frames(1);
    // The scene gives this Probe no label, so nothing stands before the colon.
    EXPECT_EQ(journal(), std::vector<std::string>{":ping"});
    p->Invoke("NoSuchOp", 0.1);
    // No frame has run since the call: an unknown name is reported when Invoke is called, not when
    // the delay ends.
    EXPECT_TRUE(rt->log().containsSince(0, "NoSuchOp"));
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutinesAndFreesThem) {
    // A wait of 1000 s cannot end within the single frame below, so the count can drop to 0 only
    // because the owner is destroyed.
    for (int i = 0; i < 1000; ++i)
        p->StartRoutine([]() -> Routine { co_await wait(1000); }());
    EXPECT_EQ(rt->scheduler().liveCount(), 1000u);
    rt->Destroy(at("/A"));
    frames(1);
    EXPECT_EQ(rt->scheduler().liveCount(), 0u);
}

}  // namespace
}  // namespace scope::test
