#include "kit/InputState.h"

#include "kit/KitHooks.h"
#include "kit/PlayerController.h"

namespace scope {
SCOPE_REGISTER(InputState);

void InputState::describe(TypeBuilder<InputState>& t) {
    // Runs before the player and the weapon, which read its flags in the same frame.
    t.order(-20);
    t.field("zoomPress", &InputState::zoomPress).field("zoomHold", &InputState::zoomHold);
    t.field("zoom", &InputState::zoom).field("fireHold", &InputState::fireHold);
    t.field("zoomStep", &InputState::zoomStep).atLeast(0)
        .field("maxZoomSteps", &InputState::maxZoomSteps).atLeast(0);
    t.field("zoomStepFactor", &InputState::zoomStepFactor).atLeast(0);
    t.field("reloadPress", &InputState::reloadPress).field("playControls", &InputState::playControls);
    t.field("pauseRequest", &InputState::pauseRequest).field("settingsRequest", &InputState::settingsRequest);
    t.field("infoPauseRequest", &InputState::infoPauseRequest).field("stopRequest", &InputState::stopRequest);
    t.field("gameManager", &InputState::gameManager).field("player", &InputState::player);
    t.field("fireButton", &InputState::fireButton).field("zoomButton", &InputState::zoomButton);
    t.field("reloadButton", &InputState::reloadButton).field("fireKey", &InputState::fireKey);
    t.field("zoomKey", &InputState::zoomKey).field("reloadKey", &InputState::reloadKey);
    t.field("holdZoomKey", &InputState::holdZoomKey);
    t.op("RequestPause", &InputState::RequestPause).op("RequestSettings", &InputState::RequestSettings);
    t.op("RequestInfoPause", &InputState::RequestInfoPause).op("RequestStop", &InputState::RequestStop);
    t.op("SetZoomFlags", &InputState::SetZoomFlags);
}

void InputState::Awake() {
    if (!player) player = GetComponent<PlayerController>();
}

void InputState::Start() {
    if (!gameManager) gameManager = runtime().Find("GameManager");
}

// A raise is stamped with the frame it was first seen in (or raised in, through the Request
// operations); it is due on any later frame.
bool InputState::due(bool raised, uint64_t& seenFrame) const {
    if (!raised) {
        seenFrame = 0;
        return false;
    }
    uint64_t now = runtime().time().frameCount;
    if (seenFrame == 0) seenFrame = now;
    return seenFrame < now;
}

void InputState::handle(bool& flag, uint64_t& seenFrame, const Signal<GameObject&>* callBack) {
    if (!due(flag, seenFrame)) return;
    Ref<InputState> self(this);
    if (callBack)
        if (GameObject* gm = gameManager.get()) callBack->emit(*gm);
    if (!self) return;  // the call-back may have ended the scene
    if (PlayerController* p = player.get()) p->PausePress();
    flag = false;
    seenFrame = 0;
    ++handled_;
}

void InputState::Update() {
    readPlayControls(runtime().input());

    Ref<InputState> self(this);
    handle(pauseRequest, pauseSeen_, &KitHooks::onPause);
    if (!self) return;
    handle(settingsRequest, settingsSeen_, &KitHooks::onChangeSettings);
    if (!self) return;
    handle(infoPauseRequest, infoSeen_, &KitHooks::openInfoPanel);
    if (!self) return;
    handle(stopRequest, stopSeen_, nullptr);
}

void InputState::readPlayControls(const Input& in) {
    if (!playControls) {
        if (wereOn_) heldZoomWhenOff_ = in.GetKey(holdZoomKey);
        wereOn_ = false;
        if (fireWasHeld_) fireHold = false;  // a fire control held into the break lets go
        // The controls' states are followed while off, so a key held through the break, or
        // pressed during it, is no press when they come back.
        fireWasHeld_ = in.touchButtonHeld(fireButton) || in.GetKey(fireKey);
        zoomWasHeld_ = in.touchButtonHeld(zoomButton) || in.GetKey(zoomKey);
        reloadWasHeld_ = in.touchButtonHeld(reloadButton);
        scrolled_ = 0;
        return;
    }
    if (!wereOn_) {
        wereOn_ = true;
        // The held scope control was let go during the break: the scope goes with it.
        if (heldZoomWhenOff_ && !in.GetKey(holdZoomKey)) SetZoomFlags(false);
        heldZoomWhenOff_ = false;
    }
    // Edges of the physical controls only, so flags written by the game's own buttons stand.
    // A key that went down since the last frame counts as held this frame even if it is up
    // again already: a tap shorter than a frame still fires once.
    bool fire = in.touchButtonHeld(fireButton) || in.GetKey(fireKey) || in.GetKeyDown(fireKey);
    if (fire != fireWasHeld_) fireHold = fire;
    fireWasHeld_ = fire;

    readZoomControls(in);

    bool reload = in.touchButtonHeld(reloadButton) || in.GetKeyDown(reloadKey);
    if (reload && !reloadWasHeld_) reloadPress = true;
    reloadWasHeld_ = reload;
}

void InputState::RequestPause() {
    if (!pauseRequest) pauseSeen_ = runtime().time().frameCount;
    pauseRequest = true;
}
void InputState::RequestSettings() {
    if (!settingsRequest) settingsSeen_ = runtime().time().frameCount;
    settingsRequest = true;
}
void InputState::RequestInfoPause() {
    if (!infoPauseRequest) infoSeen_ = runtime().time().frameCount;
    infoPauseRequest = true;
}
void InputState::RequestStop() {
    if (!stopRequest) stopSeen_ = runtime().time().frameCount;
    stopRequest = true;
}

void InputState::readZoomControls(const Input& in) {
    bool toggle = in.touchButtonHeld(zoomButton) || in.GetKey(zoomKey) || in.GetKeyDown(zoomKey);
    if (toggle && !zoomWasHeld_) {
        zoomPress = true;
        zoomHold = true;
        zoom = !zoom;
    } else if (!toggle && zoomWasHeld_) {
        zoomPress = false;
        zoomHold = false;
    }
    zoomWasHeld_ = toggle;

    // The held control: on at its press, off at its release (both may come in one frame).
    if (in.GetKeyDown(holdZoomKey)) SetZoomFlags(true);
    if (in.GetKeyUp(holdZoomKey)) SetZoomFlags(false);

    scrolled_ += in.scrollDelta;
    for (; scrolled_ >= 1; scrolled_ -= 1) zoomIn();
    for (; scrolled_ <= -1; scrolled_ += 1) zoomOut();
    if (!zoom) zoomStep = 0;
}

void InputState::zoomIn() {
    if (!zoom) SetZoomFlags(true);
    else zoomStep = std::min(zoomStep + 1, std::max(maxZoomSteps, 0));
}

void InputState::zoomOut() {
    if (!zoom) return;
    if (zoomStep > 0) --zoomStep;
    else SetZoomFlags(false);
}

float InputState::zoomFactor() const {
    float k = 1;
    for (int i = 0; i < zoomStep; ++i) k *= zoomStepFactor;
    return k;
}

void InputState::SetZoomFlags(bool on) {
    zoomPress = on;
    zoomHold = on;
    zoom = on;
    if (!on) zoomStep = 0;
}

}  // namespace scope
