#pragma once
// Turns window events into the game's input and UI taps.
//
// - The left mouse button is one finger: Began on press, Moved (with the pixels moved since
//   the last frame, origin bottom left) or Stationary while held, Ended on release. A press
//   that lands on the UI (a button, slider or any image that takes raycasts) or on an
//   overlay is the UI's: the game sees no touch for it.
// - UI: the press goes to the topmost raycast target's button or slider. A button shows its
//   pressed look while the pointer stays on it and is clicked on release over it, if the
//   pointer stayed within a tap's reach of where it went down (a drag that happens to start
//   on a button, the player still looking about, is no tap); a slider follows the pointer
//   while it is held. A press on a panel or a popup's backdrop that goes away while the button
//   is still held (Esc closing the pause menu just before the drag) becomes the game's touch
//   from where it went down, its movement so far included: the drag meant to look, looks.
// - Keys: Space is "fire" and "space", R "reload" and "r", Esc "escape", keypad 4 / 6
//   "keypad4" / "keypad6"; letters, digits and arrows by name. The right button is the
//   key "zoom" (held: the scope); the wheel adds its notches to scrollDelta (positive away
//   from the player: zoom in). F11 asks for fullscreen; closing the window asks to quit.
//   Presses and releases keep their order: a key down and up between two frames is one
//   press of that frame (Input keeps both edges).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/OverlayTaps.h"
#include "app/desktop/UiLayout.h"
#include "platform/Runtime.h"

union SDL_Event;

namespace scope {

class Button;
class Slider;

class DesktopInput {
public:
    struct Actions {
        bool quit = false;
        bool toggleFullscreen = false;
    };

    // `screen`: pixels of the drawn frame; `pixelRatio`: frame pixels per window unit.
    void handle(const SDL_Event& e, Runtime& rt, const OverlayTaps& overlay, Vec2 screen, Vec2 pixelRatio,
                Actions& out);
    // Before each game frame: this frame's touch (if any) and the screen size go in.
    void feedFrame(Runtime& rt, Vec2 screen);
    // Lets go of every held key and the pointer (focus lost).
    void releaseAll(Input& in);
    // A new screen is on show from `ticks` (SDL milliseconds): a press made before then, or
    // the rest of a double click begun on the screen before, was aimed at that screen and is
    // dropped, so it never lands on a button of the new one.
    void screenShownAt(std::uint32_t ticks) { pressesFrom_ = ticks; }

    // Game key names for an SDL key code; empty for keys the game does not use.
    static std::vector<std::string> keyNames(int keycode);

private:
    void press(Vec2 p, Runtime& rt, const OverlayTaps& overlay, Vec2 screen);
    void release(Vec2 p);
    void drag(Vec2 p);
    void slideTo(Vec2 p);
    void regrip(Runtime& rt, Vec2 screen);
    void endTap();

    UiLayout layout_;
    std::set<std::string> heldKeys_;
    // The pointer as a finger.
    bool held_ = false, began_ = false, ended_ = false, gameTouch_ = false;
    Vec2 pos_, beganPos_, delta_;
    // What the press went to.
    Ref<Button> button_;
    Ref<Slider> slider_;
    Rect controlRect_;
    Vec2 pressPos_;         // where a button press (or a press on a panel) went down
    bool panelPress_ = false;  // the press went to UI that is no button or slider
    float tapReach_ = 0;    // pixels the pointer may move and still tap
    bool overlayPress_ = false;
    OverlayTaps::Area overlayArea_;
    // A click quicker than a frame: no frame saw its button held, so the button stays held
    // through the next frame (a held control, like FIRE or a cover arrow, still answers it).
    bool pressSeen_ = false;  // a frame has run since the button press
    Ref<Button> tapHeld_;
    bool tapShown_ = false;   // the frame that sees the tap has run
    std::uint32_t pressesFrom_ = 0;  // SDL ticks; earlier presses are dropped
    std::uint32_t lastPressAt_ = 0;  // SDL ticks of the last press taken
};

}  // namespace scope
