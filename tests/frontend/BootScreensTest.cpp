// Launch and loading screens: consent in front of the start-up delay, the first-launch bar
// (200 frames, once per install), the main menu's bar (first visit per run, `speed` frames
// per step), the asynchronous loading screen and the self-hiding panel.
#include "FrontendFixture.h"
#include "platform/ui/Slider.h"
#include "state/boot/PrivacyPolicy.h"
#include "state/boot/loadingscene.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

// Drives the launch and loading screens frame by frame and checks on which frame each one gives
// way to the next. Each test writes a small scene as JSON, starts it and counts frames up to just
// before and just after the expected change; at 60 frames a second, seconds and frames convert
// directly. Two kinds of memory are told apart: stored settings, which last across launches and
// are seeded through startWith, and state kept for one run, which survives loadSceneNow. A scene
// change destroys its objects, so components are looked up again afterwards.
class Boot : public FrontendFixture {};

// ---- consent and the start-up delay ------------------------------------------------------------

constexpr const char* kStartScene = R"({"objects": [
    {"name": "Consent", "components": [{"type": "PrivacyPolicy", "fields": {"LoadingCanvas": "/Loading"}}]},
    {"name": "Loading", "active": false, "components": [{"type": "EmptyScene"}, {"type": "checkInternet"}]}]})";

TEST_F(Boot, ConsentGatesTheStartUpDelayAndIsAskedOnlyOnce) {
    buildList({"Start", "MainMenu"});
    scene("Start", kStartScene);
    scene("MainMenu", R"({"objects": []})");
    start("Start");
    frames(600);  // ten seconds without an answer: nothing moves on
    EXPECT_TRUE(active("/Consent"));
    EXPECT_FALSE(active("/Loading"));
    EXPECT_EQ(rt->activeScene(), "Start");

    // The answer is stored, the consent panel goes and the loading screen comes on within this
    // call, with no frame in between.
    comp<PrivacyPolicy>("/Consent")->AcceptPolicy();
    EXPECT_EQ(store().GetInt(keys::PrivacyPolicy), 1);
    EXPECT_FALSE(active("/Consent"));
    EXPECT_TRUE(active("/Loading"));
    // 235 frames are about 3.92 s and the ten after them bring it to about 4.08 s, so the change
    // must fall close to the 4 s mark. Time only counts from the moment the loading screen was
    // switched on.
    frames(235);  // under 4 s since the loading screen's first frame
    EXPECT_EQ(rt->activeScene(), "Start");
    frames(10);
    EXPECT_EQ(rt->activeScene(), "MainMenu");
    EXPECT_TRUE(logged("Network Availbe"));

    // The next launch of the same install goes straight to the loading screen.
    startWith("Start", [](StoredSettings& s) { s.SetInt(keys::PrivacyPolicy, 1); });
    EXPECT_FALSE(at("/Consent")->activeSelf());
    EXPECT_TRUE(active("/Loading"));
    // Set after the launch but before the delay has run out. The network state changes only the
    // message; the menu is loaded either way.
    rt->platform().networkReachable = false;
    frames(245);
    EXPECT_EQ(rt->activeScene(), "MainMenu");
    EXPECT_TRUE(logged("Network not Availbe"));
}

// ---- the first-launch bar ----------------------------------------------------------------------

constexpr const char* kFirstBarScene = R"({"objects": [
    {"name": "Main", "active": false},
    {"name": "Bar", "components": [{"type": "Image", "fields": {"fillAmount": 0.3}},
        {"type": "LaodingTheImage1", "fields": {"MainCanvas": "/Main", "ThisCanvas": "/Bar", "fill": "/Bar:Image"}}]}]})";

TEST_F(Boot, FirstLaunchBarTakes200FramesAndRunsOncePerInstall) {
    buildList({"S"});
    scene("S", kFirstBarScene);
    start("S");
    // The scene gives the image a fill of 0.3, so the 0.005 found after one frame proves that the
    // bar was reset first.
    Image* bar = comp<Image>("/Bar");
    frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.005f) << "the fill starts at 0 and steps 0.005 a frame";
    // Together with the first frame this makes 199 steps, or 0.995, one step short of full.
    frames(198);
    EXPECT_FALSE(active("/Main")) << "199 frames are not enough";
    EXPECT_TRUE(active("/Bar"));
    // The flag must not be written before the bar is full, or a launch broken off halfway would
    // skip the bar next time.
    EXPECT_FALSE(store().HasKey(keys::FirstTime));
    frames(1);
    EXPECT_TRUE(active("/Main")) << "the 200th frame fills the bar";
    EXPECT_FALSE(active("/Bar"));
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    ASSERT_TRUE(store().HasKey(keys::FirstTime));
    // Only the key's presence counts. Testing its value instead would treat 0 as a first launch
    // and show the bar again.
    EXPECT_EQ(store().GetInt(keys::FirstTime), 0) << "a presence flag written as 0";

    // "FirstTime" present (even at 0): the bar is skipped when created, before any frame.
    startWith("S", [](StoredSettings& s) { s.SetInt(keys::FirstTime, 0); });
    EXPECT_TRUE(active("/Main"));
    // No frame has run since the launch, so the bar was already off before it could be drawn.
    EXPECT_FALSE(at("/Bar")->activeSelf());
}

TEST_F(Boot, PlainLoadingBarRunsOnEveryVisit) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "Main"},
        {"name": "Bar", "components": [{"type": "LaodingTheImage",
            "fields": {"MainCanvas": "/Main", "ThisCanvas": "/Bar"}}]}]})");
    start("S");
    for (int visit = 0; visit < 2; ++visit) {
        // The second visit reloads the scene within the same run, which would show up a flag kept
        // in memory as well as one in the store.
        if (visit > 0) rt->loadSceneNow("S");
        frames(1);
        // Main is active in the scene file, so the bar must have switched it off itself.
        EXPECT_FALSE(active("/Main")) << "visit " << visit;
        frames(199);
        EXPECT_TRUE(active("/Main")) << "visit " << visit;
    }
    EXPECT_FALSE(store().HasKey(keys::FirstTime)) << "only the first-launch bar keeps a flag";
}

// ---- the main menu's bar -----------------------------------------------------------------------

std::string menuBarScene(int speed) {
    // The speed is spliced into the scene text as a bare number. The slider's maximum is 100 so
    // that it can count whole steps without being cut off.
    return R"({"objects": [
        {"name": "Menu"},
        {"name": "LoadingCanvas", "active": false, "components": [{"type": "Canvas"}],
         "children": [{"name": "Slider", "components": [{"type": "Slider", "fields": {"maxValue": 100}}]}]},
        {"name": "Logic", "components": [{"type": "loadinBarMainMenu", "fields": {
            "mainScreen": "/Menu", "loadingCanvas": "/LoadingCanvas:Canvas",
            "loadingSlider": "/LoadingCanvas/Slider:Slider", "speed": )" +
           std::to_string(speed) + "}}]}]}";
}

TEST_F(Boot, MenuBarWithSpeedTwoAdvancesOnEvenFramesAndClosesOnTheCheckAfter100) {
    buildList({"Menu"});
    scene("Menu", menuBarScene(2));
    start("Menu");
    // This pointer belongs to the first load of the scene. After the reload further down the
    // slider is fetched again, because the old one is gone.
    Slider* slider = comp<Slider>("/LoadingCanvas/Slider");
    frames(1);  // frame 1: the bar shows; an odd frame does not advance it
    EXPECT_TRUE(active("/LoadingCanvas"));
    EXPECT_FALSE(active("/Menu"));
    EXPECT_EQ(slider->value, 0);
    frames(1);
    EXPECT_EQ(slider->value, 1) << "frame 2";
    frames(1);
    EXPECT_EQ(slider->value, 1) << "frame 3 is odd";
    // This brings the count to frame 200. Steps were made on frames 2, 4, 6 and so on up to 200,
    // which is 100 steps.
    frames(197);
    EXPECT_EQ(rt->time().frameCount, 200u);
    EXPECT_EQ(slider->value, 100);
    EXPECT_TRUE(active("/LoadingCanvas")) << "reaching 100 does not close it yet";
    // Closing is decided on the same even frames as the steps, so the full bar stays up through
    // frame 201.
    frames(1);
    EXPECT_TRUE(active("/LoadingCanvas")) << "frame 201 is odd: no check";
    frames(1);
    EXPECT_FALSE(active("/LoadingCanvas")) << "the check on frame 202 closes it";
    EXPECT_TRUE(active("/Menu"));

    // Coming back in the same run: the menu at once, no bar.
    rt->loadSceneNow("Menu");
    frames(1);
    EXPECT_TRUE(active("/Menu"));
    EXPECT_FALSE(active("/LoadingCanvas"));
    // The slider is new and still at 0, so no step was made on this visit.
    EXPECT_EQ(comp<Slider>("/LoadingCanvas/Slider")->value, 0);
}

TEST_F(Boot, MenuBarSpeedBelowOneCountsAsEveryFrame) {
    buildList({"Menu"});
    scene("Menu", menuBarScene(0));
    start("Menu");
    // With a speed of 0 treated as 1, frames 1 to 100 each make a step, and the check that closes
    // the bar comes on frame 101.
    frames(100);  // frame 1 already advances
    EXPECT_TRUE(active("/LoadingCanvas"));
    EXPECT_EQ(comp<Slider>("/LoadingCanvas/Slider")->value, 100);
    frames(1);
    EXPECT_TRUE(active("/Menu"));
}

// ---- the asynchronous loading screen -----------------------------------------------------------

TEST(LoadingBar, ProgressAboveFourFifthsShowsAFullBar) {
    struct Case {
        float progress, fill;
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {0.8f, 0.8f}, {0.81f, 1}, {0.85f, 1}, {0.9f, 1}, {1, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(loadingscene::fillFor(c.progress), c.fill) << c.progress;
}

TEST_F(Boot, LoadingScreenShowsAFullBarBeforeTheLevelReplacesIt) {
    buildList({"Loading", "Level"});
    scene("Loading", R"({"objects": [{"name": "L",
        "components": [{"type": "Image", "fields": {"fillAmount": 0}},
            {"type": "loadingscene", "fields": {"loadobj": "/L/Spin", "Loading": "/L:Image", "levelName": "Level"}}],
        "children": [{"name": "Spin"}]}]})");
    scene("Level", R"({"objects": [{"name": "Level"}]})");
    start("Loading");
    frames(2);  // the load is prepared and reports 0.9
    EXPECT_EQ(rt->activeScene(), "Loading");
    EXPECT_FLOAT_EQ(comp<Image>("/L")->fillAmount, 1.0f);
    // The full bar gets a frame of its own before the level takes over on the third.
    frames(1);
    EXPECT_EQ(rt->activeScene(), "Level");
}

TEST_F(Boot, LoadingScreenNamingNoSceneStaysAndSaysWhy) {
    buildList({"Loading"});
    // No levelName is given, so the component keeps its default text, and that text is the name
    // quoted in the message.
    scene("Loading", R"({"objects": [{"name": "L",
        "components": [{"type": "loadingscene"}]}]})");
    start("Loading");
    frames(30);
    EXPECT_EQ(rt->activeScene(), "Loading");
    EXPECT_TRUE(logged("\"Enter Scene Name\" couldn't be loaded"));
}

// ---- self-hiding panel and logo ------------------------------------------------------------------

TEST_F(Boot, PanelHidesThreeSecondsAfterEachShow) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "Popup", "components": [{"type": "paneloff"}]}]})");
    start("S");
    for (int show = 0; show < 2; ++show) {
        // 178 frames are about 2.97 s and three more make about 3.02 s, so the check closes in on
        // the 3 s mark from both sides.
        frames(178);
        EXPECT_TRUE(active("/Popup")) << "show " << show;
        frames(3);
        EXPECT_FALSE(active("/Popup")) << "show " << show;
        // Showing the panel again has to restart its timer; the second round of the loop fails if
        // the delay runs only once.
        at("/Popup")->SetActive(true);
    }
}

TEST_F(Boot, SplashFadesInOverAHundredFramesThenLoads) {
    buildList({"Splash", "Next"});
    scene("Splash", R"({"objects": [{"name": "Logo", "components": [{"type": "Image"},
        {"type": "SplashScreen", "fields": {"splashImage": "/Logo:Image", "sceneName": "Next"}}]}]})");
    scene("Next", R"({"objects": []})");
    start("Splash");
    // Half opacity after 51 frames means 50 steps of 0.01, so one frame passes without a step. A
    // tolerance is used because the steps are added up in floating point.
    frames(51);
    EXPECT_NEAR(comp<Image>("/Logo")->color.a, 0.5f, 1e-4f);
    frames(50);  // the hundredth step makes it opaque and asks for the load
    EXPECT_FLOAT_EQ(comp<Image>("/Logo")->color.a, 1.0f);
    // The load asked for by the last step takes effect one frame later, so the opaque logo is
    // still in the scene when its colour is checked.
    frames(1);
    EXPECT_EQ(rt->activeScene(), "Next");
}

}  // namespace
}  // namespace scope::test
