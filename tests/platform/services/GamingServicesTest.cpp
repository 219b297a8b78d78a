/*
 * Steps a simulated gaming service through initialisation and the consent check, using a clock the
 * tests move by hand. Each call returns a shared result that stays pending until update() is given
 * a time at or past the call's start plus its latency, so no test waits in real time. Failures are
 * staged on the service before the call they should hit, for one call or until cleared. Times
 * passed to update() are absolute and rise within a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/LocalGamingServices.h"

namespace scope {
namespace {

class GamingServicesTest : public ::testing::Test {
protected:
    // Initialisation takes 0.25 and the consent check 0.5, and a successful check returns the two
    // listed names.
    GamingServicesTest()
        : services(LocalGamingServicesSettings{0.25, 0.5, {"age_gate", "analytics"}},
                   [this](ServiceLogLevel, const std::string& l) { log.push_back(l); }) {}

    // Declared before services because the service's log function writes here: members are built
    // in this order and destroyed in reverse.
    std::vector<std::string> log;
    LocalGamingServices services;
};

TEST_F(GamingServicesTest, InitialiseThenConsentCheckSucceedAfterTheirLatencies) {
    const auto init = services.initialize();
    EXPECT_FALSE(init->done());
    EXPECT_EQ(services.initialize(), init);  // pending: the same handle
    // The argument is the current time, not a step. Read as steps, 0.24 and 0.25 would add up to
    // 0.49; as times, the second lands exactly on the due moment, which counts as reached.
    services.update(0.24);
    EXPECT_FALSE(init->done());
    services.update(0.25);
    EXPECT_TRUE(init->succeeded());
    EXPECT_FALSE(init->failed());
    EXPECT_EQ(init->errorKind(), AsyncErrorKind::None);
    EXPECT_TRUE(services.isInitialized());

    // The check starts at the last updated time, so it is due at 0.25 + 0.5 = 0.75 and still
    // pending at 0.74.
    const auto consents = services.checkForRequiredConsents();
    EXPECT_FALSE(consents->done());
    services.update(0.74);
    EXPECT_FALSE(consents->done());
    services.update(0.75);
    ASSERT_TRUE(consents->succeeded());
    EXPECT_EQ(consents->consents(), (std::vector<std::string>{"age_gate", "analytics"}));
    EXPECT_EQ(services.pendingCount(), 0u);
}

TEST_F(GamingServicesTest, EachStepFailsWithTheKindItWasGivenOnce) {
    struct Case {
        GamingServicesStep step;
        AsyncErrorKind kind;
    };
    // Both steps are tried with both kinds, so the reported kind has to come from the request and
    // not from the step.
    const Case cases[] = {
        {GamingServicesStep::Initialize, AsyncErrorKind::Other},
        {GamingServicesStep::Initialize, AsyncErrorKind::ConsentCheck},
        {GamingServicesStep::ConsentCheck, AsyncErrorKind::ConsentCheck},
        {GamingServicesStep::ConsentCheck, AsyncErrorKind::Other},
    };
    double now = 0.0;
    auto run = [&](GamingServicesStep step) -> std::shared_ptr<AsyncResult> {
        // The two calls return different handle types, so the second is converted to the base
        // handle to give both branches one type.
        auto result = step == GamingServicesStep::Initialize ? services.initialize()
                                                              : std::shared_ptr<AsyncResult>(services.checkForRequiredConsents());
        // A step of 1.0 exceeds both latencies, so one update finishes whatever was just started.
        // The time carries over between cases because they share the service.
        now += 1.0;
        services.update(now);
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.step)) + " " + std::string(toString(c.kind)));
        // Without initialisation the check would fail for that reason instead of the staged one,
        // so each consent case sets it up itself.
        if (c.step == GamingServicesStep::ConsentCheck) {
            ASSERT_TRUE(run(GamingServicesStep::Initialize)->succeeded());
        }
        ASSERT_TRUE(services.failNext(c.step, c.kind, "staged failure"));
        const auto failed = run(c.step);
        ASSERT_TRUE(failed->failed());
        EXPECT_EQ(failed->errorKind(), c.kind);
        EXPECT_EQ(failed->error(), "staged failure");
        EXPECT_TRUE(run(c.step)->succeeded());  // used up by one call
    }
}

TEST_F(GamingServicesTest, ConsentCheckBeforeInitialisationFails) {
    const auto early = services.checkForRequiredConsents();
    services.update(1.0);
    ASSERT_TRUE(early->failed());
    EXPECT_EQ(early->errorKind(), AsyncErrorKind::Other);
    EXPECT_NE(early->error().find("not initialised"), std::string::npos) << early->error();

    // Started in the same frame as initialisation: it completes after it, so it succeeds.
    const auto init = services.initialize();
    const auto check = services.checkForRequiredConsents();
    // From 1.0, initialisation is due at 1.25 and the check at 1.5, and this one update passes
    // both. The check succeeds although nothing was initialised when it was called, so that
    // condition is judged on completion.
    services.update(2.0);
    EXPECT_TRUE(init->succeeded());
    EXPECT_TRUE(check->succeeded());
}

TEST_F(GamingServicesTest, PersistentFailureAndBadRequests) {
    // None is no failure kind, 9 is no step and a latency cannot be negative. Each request is
    // refused with false and one log line.
    EXPECT_FALSE(services.failNext(GamingServicesStep::Initialize, AsyncErrorKind::None, "x"));
    EXPECT_FALSE(services.failNext(static_cast<GamingServicesStep>(9), AsyncErrorKind::Other, "x"));
    EXPECT_FALSE(services.setLatency(GamingServicesStep::ConsentCheck, -0.5));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("consent_check or other"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("unknown step 9"), std::string::npos) << log[1];

    ASSERT_TRUE(services.failAlways(GamingServicesStep::Initialize, AsyncErrorKind::Other, "offline"));
    // Unlike failNext(), the staged failure outlasts the calls it hits and ends only with
    // clearFailures().
    for (double now : {1.0, 2.0, 3.0}) {
        const auto r = services.initialize();  // each retry is a new attempt
        services.update(now);
        EXPECT_EQ(r->error(), "offline");
    }
    services.clearFailures();
    const auto r = services.initialize();
    services.update(4.0);
    EXPECT_TRUE(r->succeeded());
}

TEST(AsyncResultTest, FirstCompletionWins) {
    AsyncResult r;
    EXPECT_FALSE(r.done());
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(r.fail(AsyncErrorKind::None, ""));  // recorded as Other: never read as success
    EXPECT_EQ(r.errorKind(), AsyncErrorKind::Other);
    EXPECT_FALSE(r.error().empty());
    // The result is already settled, so succeed() returns false and changes nothing.
    EXPECT_FALSE(r.succeed());
    EXPECT_TRUE(r.failed());
}

}  // namespace
}  // namespace scope
