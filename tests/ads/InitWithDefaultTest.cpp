// The gaming-services start-up: a consent-check error from either step is logged and
// swallowed, any other error ends the routine and is reported as an unhandled routine error.
#include <optional>

#include "AdsFixture.h"
#include "ads/InitWithDefault.h"

namespace scope::test {
namespace {

struct StartUpCase {
    const char* name;
    std::optional<GamingServicesStep> failingStep;
    AsyncErrorKind kind;
    const char* message;
    // Expected debug-log line, empty for none.
    const char* logLine;
    bool consentCheckAsked;
    friend void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesStartUp : public AdsFixture, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(ServicesStartUp, EndsAsTheFirstFailureDecides) {
    const StartUpCase& c = GetParam();
    buildList({"Boot"});
    scene("Boot", R"({"objects": [{"name": "Boot", "components": [{"type": "InitWithDefault"}]}]})");
    startWithServices("Boot");
    LocalGamingServices& gaming = svc->localGaming();
    if (c.failingStep) {
        ASSERT_TRUE(gaming.failNext(*c.failingStep, c.kind, c.message));
    }
    const size_t linesBefore = rt->log().lines().size();

    frames(1, kFrame);
    EXPECT_EQ(gaming.pendingCount(), 1u) << "the start-up begins on the first frame and does not block it";
    frames(1, kFrame);  // the initialisation answers (0.25 s)
    EXPECT_EQ(gaming.pendingCount(), c.consentCheckAsked ? 1u : 0u);
    frames(4, kFrame);
    EXPECT_EQ(gaming.pendingCount(), 0u);

    std::vector<std::string> lines(rt->log().lines().begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                   rt->log().lines().end());
    // The stand-in reports its own failure line ("gaming services: ... failed ..."); the
    // start-up's own line is the one checked here.
    std::vector<std::string> own;
    for (const std::string& l : lines)
        if (l.rfind("gaming services:", 0) != 0) own.push_back(l);
    if (*c.logLine)
        EXPECT_EQ(own, std::vector<std::string>{c.logLine});
    else
        EXPECT_TRUE(own.empty()) << own.front();
    EXPECT_EQ(gaming.isInitialized(), !(c.failingStep == GamingServicesStep::Initialize));
    // The game goes on: the behaviour is still there and frames still run.
    frames(2, kFrame);
    EXPECT_NE(at("/Boot")->GetComponent<InitWithDefault>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ServicesStartUp,
    ::testing::Values(
        StartUpCase{"Success", std::nullopt, AsyncErrorKind::None, "", "", true},
        StartUpCase{"ConsentErrorWhileStarting", GamingServicesStep::Initialize, AsyncErrorKind::ConsentCheck,
                    "consent missing", "consent missing", false},
        StartUpCase{"ConsentErrorWhileChecking", GamingServicesStep::ConsentCheck, AsyncErrorKind::ConsentCheck,
                    "consent service down", "consent service down", true},
        StartUpCase{"OtherErrorWhileStarting", GamingServicesStep::Initialize, AsyncErrorKind::Other,
                    "no project id", "Unhandled error in routine: no project id", false},
        StartUpCase{"OtherErrorWhileChecking", GamingServicesStep::ConsentCheck, AsyncErrorKind::Other,
                    "timed out", "Unhandled error in routine: timed out", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scope::test
