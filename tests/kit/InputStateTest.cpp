// The input state's request contract: the four requests are handled in order on a frame after
// the one they were raised in, each calling mission control back and pressing pause once.
#include <string>
#include <vector>

#include "KitFixture.h"

namespace scope::test {

// Raises requests from inside a frame, before the input state runs (as mission control's
// button handlers and early behaviours do).
class RequestRaiser : public Behaviour {
    SCOPE_COMPONENT(RequestRaiser, Behaviour)
public:
    Ref<InputState> input;
    // No frame count equals -1, so the raiser stays idle until a test sets this to a frame still
    // to come.
    int64_t atFrame = -1;
    bool pause = false, settings = false, info = false, stop = false;
    static void describe(TypeBuilder<RequestRaiser>& t) {
        // The low order puts this Update ahead of the input state's, so a flag is seen in the
        // frame it is raised. Raised after it, the flag would be seen one frame later, and
        // handling would miss the expected raisedIn + 1.
        t.order(-100);
        t.field("input", &RequestRaiser::input);
    }
    void Update() override {
        // Testing for the exact frame makes a raise happen once; the flags are not raised again in
        // later frames, where they would count as new requests.
        if (static_cast<int64_t>(runtime().time().frameCount) != atFrame || !input) return;
        // Or-ing leaves a request that is already pending in place when this case does not raise
        // it.
        input->pauseRequest |= pause;
        input->settingsRequest |= settings;
        input->infoPauseRequest |= info;
        input->stopRequest |= stop;
    }
};
SCOPE_REGISTER(RequestRaiser);

namespace {

// One hook call as it happened. Frame and time scale are copied on the spot because the pause
// press that follows changes the scale.
struct Call {
    std::string hook;
    uint64_t frame;
    float timeScale;  // when the call-back ran
    std::string gameManager;
};

class InputStateTest : public KitFixture {
protected:
    std::vector<Call> calls;
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects("", R"({"name": "Raiser", "components": [{"type": "RequestRaiser",
                                   "fields": {"input": "/Player:InputState"}}]})"));
        // Builds one recorder per hook. The name is captured as a pointer, which is fine for the
        // string literals passed below, and `this` stays valid because TearDown empties the hooks.
        auto record = [this](const char* name) {
            return [this, name](GameObject& gm) {
                calls.push_back({name, rt().time().frameCount, rt().time().timeScale(), gm.name});
            };
        };
        KitHooks::onPause.connect(record("pause"));
        KitHooks::onChangeSettings.connect(record("settings"));
        KitHooks::openInfoPanel.connect(record("info"));
    }
    RequestRaiser* raiser() { return comp<RequestRaiser>("/Raiser"); }
};

struct RequestCase {
    const char* name;
    bool pause, settings, info, stop;
    std::vector<std::string> calls;
    float scaleAfter;  // each handled request is one toggle from 1
};

TEST_F(InputStateTest, RequestsRaisedInAFrameAreHandledInOrderOnALaterFrame) {
    // Each handled request flips the scale, so an even number ends at 1 and an odd number at 0:
    // settings and stop go 1, 0, 1. Stop adds no name to the expected calls, as it only presses
    // pause.
    const RequestCase cases[] = {
        {"all four", true, true, true, true, {"pause", "settings", "info"}, 1.0f},
        {"pause", true, false, false, false, {"pause"}, 0.0f},
        {"settings and stop", false, true, false, true, {"settings"}, 1.0f},
        {"info", false, false, true, false, {"info"}, 0.0f},
        {"stop", false, false, false, true, {}, 0.0f},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Cases with an odd number of toggles leave the scale at 0, so each case starts again from
        // 1.
        rt().time().setTimeScale(1, "test");
        RequestRaiser* r = raiser();
        r->pause = c.pause;
        r->settings = c.settings;
        r->info = c.info;
        r->stop = c.stop;
        // The next frame to run carries the current count plus one. At count 3 the raise falls in
        // frame 4 and the call-backs are expected in frame 5.
        const uint64_t raisedIn = rt().time().frameCount + 1;
        r->atFrame = static_cast<int64_t>(raisedIn);
        const int handledBefore = input()->handledRequests();
        frames(1);
        EXPECT_TRUE(calls.empty()) << "nothing is handled in the frame of the raise";
        EXPECT_EQ(rt().time().timeScale(), 1.0f);
        // The first of these frames handles the requests; the second would expose a request
        // handled twice, as an extra call or a wrong scale.
        frames(2);
        std::vector<std::string> names;
        for (const Call& call : calls) {
            names.push_back(call.hook);
            EXPECT_EQ(call.frame, raisedIn + 1);
            EXPECT_EQ(call.gameManager, "GameManager");
        }
        EXPECT_EQ(names, c.calls);
        EXPECT_EQ(rt().time().timeScale(), c.scaleAfter);
        // The counter runs on across cases, so only the difference counts. The bools add up as
        // integers: settings and stop give 2 although only one hook is called.
        EXPECT_EQ(input()->handledRequests() - handledBefore, c.pause + c.settings + c.info + c.stop);
        InputState* in = input();
        EXPECT_FALSE(in->pauseRequest || in->settingsRequest || in->infoPauseRequest || in->stopRequest);
    }
}

TEST_F(InputStateTest, EachCallBackRunsBeforeItsOwnPausePress) {
    raiser()->pause = raiser()->settings = true;
    raiser()->atFrame = static_cast<int64_t>(rt().time().frameCount + 1);
    frames(3);
    ASSERT_EQ(calls.size(), 2u);
    // Order within the handling frame: pause call-back at scale 1, press to 0, settings call-back
    // at 0, press back to 1.
    EXPECT_EQ(calls[0].timeScale, 1.0f) << "the pause call-back sees the game still running";
    EXPECT_EQ(calls[1].timeScale, 0.0f) << "the settings call-back comes after the pause's press";
    EXPECT_EQ(rt().time().timeScale(), 1.0f);
}

TEST_F(InputStateTest, ARequestRaisedBetweenFramesIsHandledOnTheNextFrame) {
    const uint64_t before = rt().time().frameCount;
    // Going through the method, the request is handled in the very next frame, whereas the plain
    // flag write further down needs two.
    input()->RequestPause();
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, before + 1);
    EXPECT_EQ(rt().time().timeScale(), 0.0f);
    // The same request again (the resume button) unfreezes through the same path.
    input()->pauseRequest = true;  // a plain flag write is seen, then handled a frame later
    frames(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(rt().time().timeScale(), 1.0f);
}

TEST_F(InputStateTest, WithoutAGameManagerTheRequestStillPressesPause) {
    // The hooks take the game manager by reference, so with none set no call-back is made, but the
    // pause press must not depend on it.
    input()->gameManager = nullptr;
    input()->RequestInfoPause();
    frames(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rt().time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace scope::test
