// The services' script commands: events are matched in order from the script start or the
// last mark, and bad arguments are malformed scripts rather than failures.
#include <sstream>

#include "AdsFixture.h"
#include "ads/AnalyticsEvents.h"
#include "app/script/ScriptRunner.h"

namespace scope::test {

// Sends events when a script calls it: "Play" sends Play_Game then Rate_Us (analytics),
// "Skip N" the two skip events for progress N.
class EventSender : public Behaviour {
    SCOPE_COMPONENT(EventSender, Behaviour)
public:
    // A script reaches these ops through the strings given here, so "call /Sender EventSender.Skip
    // 7" runs Skip with 7. Renaming an op without changing the scripts below still compiles and
    // only fails when they run.
    static void describe(TypeBuilder<EventSender>& t) { t.op("Play", &EventSender::Play).op("Skip", &EventSender::Skip); }
    void Play() {
        AnalyticsEvents::playGame(runtime());
        AnalyticsEvents::rateUs(runtime());
    }
    // One call has to reach both services: the Parameters case finds the 7 as Skip_Level_No on
    // "second" and as Level_Skip on "analytics".
    void Skip(int savedQuest) { AnalyticsEvents::levelSkipped(runtime(), savedQuest); }
};
// The test scene names this component by its type string, "EventSender", so the class has to be
// registered before a scene can create it.
SCOPE_REGISTER(EventSender);

namespace {

struct ScriptCase {
    const char* name;
    const char* script;
    int exitCode;  // 0 passed, 1 an expectation failed, 2 malformed
    // googletest finds this by argument-dependent lookup when it prints a failing parameter;
    // without it the struct would be shown as raw bytes.
    friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
};

class ServicesCommands : public AdsFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ServicesCommands, RunsAsExpected) {
    buildList({"Ads"});
    // Both objects sit at the root of the scene, which is why the scripts address them as /Ads and
    // /Sender.
    scene("Ads", R"({"objects": [)" + managerObject("Ads", "1") +
                     R"(, {"name": "Sender", "components": [{"type": "EventSender"}]}]})");
    startWithServices("Ads");
    // Sent before the script starts: no expectation sees it.
    AnalyticsEvents::gameExit(*rt);
    // The runner does not advance the game by itself: it is handed this callback, which runs one
    // frame of kFrame, the same step it is told about.
    ScriptRunner runner(*rt, kFrame, [this] { rt->frame(kFrame); });
    std::string error;
    // Loading has to succeed for the malformed cases too: an unknown service or a bad fill word is
    // reported by run as exit code 2, not by load.
    ASSERT_TRUE(runner.load(GetParam().script, "test.txt", error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(runner.run(out, err), GetParam().exitCode) << err.str();
}

// Play sends Play_Game, then Rate_Us. In OutOfOrder the first expectation matches Rate_Us, the
// second event, so the search for Play_Game goes on after it, finds nothing and the script exits
// with 1. A mark moves the starting point in the same way, past both events. The ad cases run 8
// frames before they expect anything to be shown. Each name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ServicesCommands,
    ::testing::Values(
        ScriptCase{"InOrder", "call /Sender EventSender.Play\n"
                              "expect-event analytics Play_Game\nexpect-event analytics Rate_Us\n", 0},
        ScriptCase{"OutOfOrder", "call /Sender EventSender.Play\n"
                                 "expect-event analytics Rate_Us\nexpect-event analytics Play_Game\n", 1},
        ScriptCase{"MatchedEventIsConsumed", "call /Sender EventSender.Play\n"
                                             "expect-event analytics Play_Game\nexpect-event analytics Play_Game\n", 1},
        ScriptCase{"MarkSkipsEarlierEvents", "call /Sender EventSender.Play\nmark\n"
                                             "expect-event analytics Play_Game\n", 1},
        ScriptCase{"EventsBeforeTheScriptDoNotCount", "expect-no-event analytics Game_Exit\n", 0},
        ScriptCase{"NoEventFindsOne", "call /Sender EventSender.Play\nexpect-no-event analytics Rate_Us\n", 1},
        ScriptCase{"ServiceMustMatch", "call /Sender EventSender.Play\nexpect-event second Play_Game\n", 1},
        ScriptCase{"Parameters", "call /Sender EventSender.Skip 7\n"
                                 "expect-event second Level_Mode Skip_Level_No=7\n"
                                 "expect-event analytics Skip_Level_No Level_Skip=7\n", 0},
        ScriptCase{"ParameterValueMustMatch", "call /Sender EventSender.Skip 7\n"
                                              "expect-event second Level_Mode Skip_Level_No=8\n", 1},
        ScriptCase{"UnknownService", "expect-event third Play_Game\n", 2},
        ScriptCase{"ParameterWithoutValue", "expect-event analytics Play_Game Level_Skip\n", 2},
        ScriptCase{"FillAndVisibility", "ad-fill rewarded-interstitial 0.5\nframes 8\n"
                                        "expect-ad mrec hidden\n"
                                        "expect-ad interstitial hidden\n"
                                        "call /Ads MaxSDKManager.ShowInterstitial\nexpect-ad interstitial shown\n"
                                        "ad-close-early\nexpect-ad interstitial hidden\n", 0},
        ScriptCase{"BannerShownAtStartUp", "expect-ad banner hidden\nframes 8\nexpect-ad banner shown\n"
                                           "call /Ads MaxSDKManager.ToggleBannerVisibility\nexpect-ad banner hidden\n", 0},
        ScriptCase{"BadFill", "ad-fill banner sometimes\n", 2},
        ScriptCase{"BadFormat", "ad-fill popup always\n", 2},
        ScriptCase{"CloseWithNothingShown", "frames 8\nad-close\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scope::test
