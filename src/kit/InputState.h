#pragma once
// The player rig's input state: zoom, fire and reload flags that touch buttons, keys and the
// game's own buttons write, and the four one-shot requests mission control raises to open and
// close its popups with game time frozen.
//
// Requests: on each of its frames the input state handles, in this order and each only if
// raised: pause (calls KitHooks::onPause with the game manager object), settings
// (onChangeSettings), info pause (openInfoPanel), stop (no call-back). Every handled request
// gives the player controller one pause press and is cleared. A request is handled on a frame
// later than the one it was raised in, so a handler and its call-back never share a frame.
#include <cstdint>
#include <string>

#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class PlayerController;

class InputState : public Behaviour {
    SCOPE_COMPONENT(InputState, Behaviour)
public:
    // ---- zoom (the scope) ----
    bool zoomPress = false;  // the scope control was pressed (set on the press, cleared on release)
    bool zoomHold = false;   // the scope control is held
    bool zoom = false;       // the scope view is wanted; the player controller follows it
    // Magnification steps beyond the rifle's own scope view (0 = the rifle's view); each step
    // narrows the field of view by zoomStepFactor.
    int zoomStep = 0;
    int maxZoomSteps = 2;
    float zoomStepFactor = 0.7f;
    // ---- fire and reload ----
    bool fireHold = false;     // the fire control is held: the weapon fires at its fire rate
    bool reloadPress = false;  // one-shot: the weapon runs its reload check and clears it
    // The player's own controls (fire, scope, reload, wheel, look drags, held breath) are
    // read. Mission control turns them off while the HUD is hidden (a cutscene or fly-in,
    // the bullet camera, a popup): a player who cannot see the view nor the HUD's controls
    // does not act on it. Off, a held fire control counts as let go; the game's own flags
    // are left as they are.
    bool playControls = true;
    // ---- requests from mission control (one-shot) ----
    bool pauseRequest = false;
    bool settingsRequest = false;
    bool infoPauseRequest = false;
    bool stopRequest = false;

    Ref<GameObject> gameManager;       // receives the call-backs; found by name "GameManager" if unset
    Ref<PlayerController> player;      // takes the pause presses; same object if unset
    // Named touch buttons and keys read every frame (edges only, so flags the game writes
    // stay as written until the control itself changes). A key pressed and released between
    // two frames counts as a press for one frame.
    // - zoomKey and the zoom touch button toggle the scope; holdZoomKey holds it (on while
    //   held, off on release);
    // - the scroll wheel steps in (away from the player): from the open view into the scope,
    //   then through the magnification steps; and back out, the last step leaving the scope.
    //   Each whole notch is one step; fractions (touchpads) add up.
    std::string fireButton = "Fire";
    std::string zoomButton = "Zoom";
    std::string reloadButton = "Reload";
    std::string fireKey = "space";
    std::string zoomKey = "z";
    std::string holdZoomKey = "zoom";
    std::string reloadKey = "r";

    static void describe(TypeBuilder<InputState>& t);

    void Awake() override;
    void Start() override;
    void Update() override;

    // Raise a request (same as setting the flag; also bindable).
    void RequestPause();
    void RequestSettings();
    void RequestInfoPause();
    void RequestStop();
    // The scope on or off as the game's zoom buttons do: zoom-press, zoom-hold and zoom.
    void SetZoomFlags(bool on);
    // The scope's field of view is the rifle's times this (1 at step 0).
    float zoomFactor() const;

    // Requests handled so far (tests and scripts).
    int handledRequests() const { return handled_; }

private:
    bool due(bool raised, uint64_t& seenFrame) const;
    void handle(bool& flag, uint64_t& seenFrame, const Signal<GameObject&>* callBack);
    uint64_t pauseSeen_ = 0, settingsSeen_ = 0, infoSeen_ = 0, stopSeen_ = 0;
    void readZoomControls(const Input& in);
    void readPlayControls(const Input& in);
    void zoomIn();
    void zoomOut();
    float scrolled_ = 0;  // wheel notches not yet turned into steps
    bool fireWasHeld_ = false, zoomWasHeld_ = false, reloadWasHeld_ = false;
    bool heldZoomWhenOff_ = false;  // the held scope control was down when the controls went off
    bool wereOn_ = true;
    int handled_ = 0;
};

}  // namespace scope
