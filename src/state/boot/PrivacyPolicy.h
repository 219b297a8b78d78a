#pragma once
// The consent screen in front of the start-up loading screen. Once "PrivacyPolicy" is 1 the
// screen removes itself as soon as it is created and the loading screen takes over, so the
// start-up delay only begins after consent (at once on every later launch).
#include "platform/Runtime.h"

namespace scope {

class PrivacyPolicy : public Behaviour {
    SCOPE_COMPONENT(PrivacyPolicy, Behaviour)
public:
    Ref<GameObject> LoadingCanvas;  // the screen shown once consent is given

    // Whether a consent screen in the scene is waiting for the player's answer.
    static bool awaitingConsent(Runtime& rt);

    static void describe(TypeBuilder<PrivacyPolicy>& t);

    void Awake() override;

    // Accept button: remembers the consent and moves on to the loading screen.
    void AcceptPolicy();
    // Decline button: quits the application.
    void Exit();

private:
    void showLoadingScreen();
};

}  // namespace scope
