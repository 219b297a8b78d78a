// Window events into game input and UI taps, with events made by hand (no window needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/desktop/DesktopInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// A 1280 x 720 canvas: a button (bottom left, 200 x 100) that hides the banner, a slider
// from 0 to 10 across x 440..840 at the bottom, and a plain panel (top left, 300 x 200).
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Banner", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [10, 10]}}]},
    {"name": "Hide", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [200, 100]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "/Canvas/Banner", "op": "SetActive", "arg": false}]}}]},
    {"name": "Volume", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [400, 40]}},
      {"type": "Slider", "fields": {"maxValue": 10}}]},
    {"name": "Panel", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [300, 200]}},
      {"type": "Image"}]}
  ]}
]})";

// y is counted down from the window's top, as SDL reports it, while the scene's rectangles count
// up from the bottom: window y 680 on the 720-high screen is canvas y 40, inside the 100-high
// button.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int yTop) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = yTop;
    return e;
}
// dx and dyTop are passed through as given, so a caller has to keep them in step with the last
// position it sent.
SDL_Event motion(int x, int yTop, int dx, int dyTop) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = yTop;
    e.motion.xrel = dx;
    e.motion.yrel = dyTop;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

class DesktopInputTest : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"Ui"});
        scene("Ui", kScene);
        start("Ui");
        frames(1);
    }
    // Window and frame the same size; y in window units from the top.
    void send(const SDL_Event& e) {
        DesktopInput::Actions a;
        input.handle(e, *rt, overlay, screen, {1, 1}, a);
        actions.quit |= a.quit;
        actions.toggleFullscreen |= a.toggleFullscreen;
    }
    // One frame: the pointer's touch goes in, the game runs (which clears the edges), and
    // what the game saw is returned.
    std::vector<Touch> frame() {
        input.feedFrame(*rt, screen);
        std::vector<Touch> seen = rt->input().touches();
        frames(1);
        return seen;
    }
    bool bannerShown() { return at("/Canvas/Banner")->activeSelf(); }

    // One object serves the whole test, because a press, its drag and its release arrive in
    // separate calls.
    DesktopInput input;
    OverlayTaps overlay;
    // Equal to the canvas size, so one window unit is one canvas unit and only y needs flipping.
    Vec2 screen{1280, 720};
    DesktopInput::Actions actions;
};

TEST_F(DesktopInputTest, KeyNames) {
    struct Case {
        SDL_Keycode key;
        std::vector<std::string> names;
    };
    // The order of the names counts, as whole vectors are compared: the game action comes before
    // the plain key. An empty list means the key has no name for the game.
    const Case cases[] = {
        {SDLK_SPACE, {"fire", "space"}}, {SDLK_r, {"reload", "r"}},   {SDLK_ESCAPE, {"escape"}},
        {SDLK_KP_4, {"keypad4"}},        {SDLK_KP_6, {"keypad6"}},    {SDLK_w, {"w"}},
        {SDLK_7, {"7"}},                 {SDLK_LEFT, {"left"}},       {SDLK_F11, {}},
        {SDLK_PRINTSCREEN, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopInput::keyNames(c.key), c.names) << SDL_GetKeyName(c.key);
}

TEST_F(DesktopInputTest, KeysHoldAcrossFramesWithOneFrameEdges) {
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    // Keys reach the game's input as soon as the event is handled, with no frame() in between. One
    // key press sets every name it maps to.
    EXPECT_TRUE(rt->input().GetKeyDown("fire"));
    EXPECT_TRUE(rt->input().GetKeyDown("space"));
    frame();
    EXPECT_TRUE(rt->input().GetKey("fire"));
    EXPECT_FALSE(rt->input().GetKeyDown("fire"));
    send(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_TRUE(rt->input().GetKeyUp("fire"));
    EXPECT_FALSE(rt->input().GetKey("space"));

    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 600, 300));
    EXPECT_TRUE(rt->input().GetKey("zoom"));
    // Losing focus lets go of everything held, so nothing sticks.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No button-up was sent for the right button, so only this event can release "zoom".
    send(focus);
    EXPECT_FALSE(rt->input().GetKey("zoom"));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2;
    send(wheel);
    EXPECT_FLOAT_EQ(rt->input().scrollDelta, -2);

    send(key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_TRUE(actions.toggleFullscreen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    EXPECT_TRUE(actions.quit);
}

TEST_F(DesktopInputTest, DragOnTheViewIsOneFingerWithBottomLeftOrigin) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 300));
    auto t = frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].position, (Vec2{600, 420}));
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Stationary);
    send(motion(610, 290, 10, -10));
    send(motion(615, 280, 5, -10));
    t = frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_EQ(t[0].deltaPosition, (Vec2{15, 20}));  // summed over the frame, up is +y
    EXPECT_EQ(t[0].position, (Vec2{615, 440}));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 615, 280));
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(frame().empty());

    // Press and release between two frames: Began, then Ended on the next frame.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 700, 300));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 700, 300));
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Began);
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(frame().empty());

    // A flick (press, move and lift between two frames): the movement still arrives, as a
    // move of its own before the lift.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 700, 300));
    send(motion(900, 300, 200, 0));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, 300));
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Began);
    t = frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_EQ(t[0].deltaPosition, (Vec2{200, 0}));
    EXPECT_EQ(frame().at(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(frame().empty());
}

// A drag that starts on a panel or on a button is the UI's while it shows; when it goes with
// the mouse button still held (the pause menu closing under the press that began the drag, as
// Esc resumes), the drag is the game's from where it went down, with the movement made so far.
TEST_F(DesktopInputTest, APressOnAPanelOrAButtonBecomesALookDragWhenItGoes) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
    send(motion(400, 100, 300, 0));  // off the panel: still the panel's press
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 100));
    EXPECT_TRUE(frame().empty()) << "a press on a panel that stays gives the game nothing";

    struct Case {
        const char* ui;
        int x, yTop;  // where the press goes down
    };
    for (const Case& c : {Case{"/Canvas/Panel", 100, 100}, Case{"/Canvas/Hide", 50, 680}}) {
        SCOPED_TRACE(c.ui);
        send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.yTop));
        send(motion(c.x + 50, c.yTop, 50, 0));
        EXPECT_TRUE(frame().empty()) << "it still shows";
        at(c.ui)->SetActive(false);
        send(motion(c.x + 100, c.yTop, 50, 0));
        auto t = frame();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].phase, TouchPhase::Began);
        EXPECT_EQ(t[0].position, (Vec2{static_cast<float>(c.x), 720.0f - static_cast<float>(c.yTop)}));
        t = frame();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].phase, TouchPhase::Moved);
        EXPECT_EQ(t[0].deltaPosition, (Vec2{100, 0}));
        send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x + 100, c.yTop));
        EXPECT_EQ(frame().at(0).phase, TouchPhase::Ended);
        EXPECT_TRUE(frame().empty());
    }
    EXPECT_TRUE(bannerShown()) << "a drag begun on the button clicks nothing";
}

TEST_F(DesktopInputTest, ClicksMadeBeforeTheScreenWasShownDoNotReachIt) {
    // A second click while the next scene loaded was aimed at the screen that is gone.
    input.screenShownAt(1000);
    auto click = [&](Uint32 ms, int x, int yTop) {
        SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, yTop);
        SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, yTop);
        down.button.timestamp = ms;
        up.button.timestamp = ms + 40;
        send(down);
        send(up);
    };
    click(960, 50, 680);
    EXPECT_TRUE(bannerShown());
    click(990, 600, 300);
    EXPECT_TRUE(frame().empty()) << "nor is it a touch for the game";
    click(1000, 50, 680);
    EXPECT_FALSE(bannerShown());
}

TEST_F(DesktopInputTest, TheSecondClickOfADoubleClickThatEndedAScreenDoesNotReachTheNext) {
    // The button of the new screen lies where the old screen's button was pressed.
    auto click = [&](Uint32 ms, Uint8 clicks) {
        SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680);
        SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 680);
        down.button.timestamp = ms;
        down.button.clicks = clicks;
        up.button.timestamp = ms + 40;
        up.button.clicks = clicks;
        send(down);
        send(up);
    };
    click(900, 1);                // on the screen before, which it ended
    at("/Canvas/Banner")->SetActive(true);
    input.screenShownAt(1000);
    click(1100, 2);               // the double click goes on after the new screen shows
    click(1300, 3);
    EXPECT_TRUE(bannerShown());
    click(2000, 1);               // a click of its own
    EXPECT_FALSE(bannerShown());
    at("/Canvas/Banner")->SetActive(true);
    click(2300, 2);               // a double click begun on this screen counts
    EXPECT_FALSE(bannerShown());
}

TEST_F(DesktopInputTest, ButtonClicksOnATapReleasedOverItAndGivesTheGameNoTouch) {
    auto* b = at("/Canvas/Hide")->GetComponent<Button>();
    // Pressed, dragged off and released elsewhere: no click.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680));
    EXPECT_TRUE(b->pressedLook);
    send(motion(400, 400, 350, -280));
    EXPECT_FALSE(b->pressedLook);
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 400));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(frame().empty()) << "a press on the UI is not a touch for the game";

    // A drag that starts on the button and ends on it, 150 px on (a player still looking
    // about when a popup came up under the pointer): no click, however it ends.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 700));
    send(motion(100, 690, 80, -10));
    EXPECT_FALSE(b->pressedLook) << "a drag shows no pressed look";
    send(motion(170, 650, 70, -40));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 170, 650));
    EXPECT_TRUE(bannerShown());

    // A tap that wobbles a little still clicks. Quicker than a frame, it leaves the button
    // held for the frame after it (a held control such as FIRE sees it), then lets go.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 690));
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(b->pressedLook);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(b->pressedLook);
    frame();
    EXPECT_FALSE(b->pressedLook);

    // Held across a frame, the press is seen already: the release lets go at once.
    at("/Canvas/Banner")->SetActive(true);
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680));
    frame();
    EXPECT_TRUE(b->pressedLook);
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 680));
    EXPECT_FALSE(b->pressedLook);
    EXPECT_FALSE(bannerShown());
}

TEST_F(DesktopInputTest, DisabledButtonsAndCapturingOverlaysTakeTapsWithoutClicking) {
    auto* b = at("/Canvas/Hide")->GetComponent<Button>();
    b->interactable = false;
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680));
    EXPECT_FALSE(b->pressedLook);
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 680));
    EXPECT_TRUE(bannerShown());
    // Enabled again, so that only the overlay can stop the next click.
    b->interactable = true;

    int closed = 0;
    // Counted from the bottom: window (1100, 70) is (1100, 650), inside x 1000..1200 and y
    // 600..700.
    overlay.areas.push_back({{1000, 600, 200, 100}, [&] { ++closed; }});
    // The button lies outside the area above, so it is this flag that keeps the tap from reaching
    // it.
    overlay.captureAll = true;
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 680));  // on the button, under the overlay
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 680));
    EXPECT_TRUE(bannerShown());
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1100, 70));  // the overlay's close area
    EXPECT_EQ(closed, 0) << "areas act on release";
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1100, 70));
    EXPECT_EQ(closed, 1);
    // No frame has run since the first press, so this one check covers all three taps.
    EXPECT_TRUE(frame().empty());
}

TEST_F(DesktopInputTest, SliderFollowsThePointerWithinItsRange) {
    auto* s = at("/Canvas/Volume")->GetComponent<Slider>();
    // (540 - 440) / 400 = 0.25 of the range 0 to 10.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 540, 700));  // a quarter along
    EXPECT_FLOAT_EQ(s->value, 2.5f);
    // Canvas y 70 is above the 40-high slider, yet x still counts: (740 - 440) / 400 = 0.75.
    send(motion(740, 650, 200, -50));  // off the slider vertically, still dragging
    EXPECT_FLOAT_EQ(s->value, 7.5f);
    // Far past the right end, where the unclamped value would be 39.
    send(motion(2000, 650, 1260, 0));
    EXPECT_FLOAT_EQ(s->value, 10);
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2000, 650));
    // This is the slider's left end, so a drag still alive would pull the value down to 0.
    send(motion(440, 700, -1560, 50));
    EXPECT_FLOAT_EQ(s->value, 10) << "no drag after release";
}

}  // namespace
}  // namespace scope::test
