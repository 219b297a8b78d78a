/*
 * Skips or shows the consent screen according to one stored value, which AcceptPolicy() writes and
 * both Awake() and awaitingConsent() read.
 */
#include "state/boot/PrivacyPolicy.h"

#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(PrivacyPolicy);

void PrivacyPolicy::describe(TypeBuilder<PrivacyPolicy>& t) {
    t.field("LoadingCanvas", &PrivacyPolicy::LoadingCanvas);
    t.op("AcceptPolicy", &PrivacyPolicy::AcceptPolicy).op("Exit", &PrivacyPolicy::Exit);
}

void PrivacyPolicy::Awake() {
    // Only exactly 1 counts as consent; any other stored number leaves the screen up.
    if (runtime().settings().GetInt(keys::PrivacyPolicy) == 1) showLoadingScreen();
}

bool PrivacyPolicy::awaitingConsent(Runtime& rt) {
    // The stored value is tested first, so the scene is searched only while consent is missing.
    return rt.settings().GetInt(keys::PrivacyPolicy) != 1 && rt.FindObjectOfType<PrivacyPolicy>() != nullptr;
}

void PrivacyPolicy::AcceptPolicy() {
    runtime().settings().SetInt(keys::PrivacyPolicy, 1);
    showLoadingScreen();
}

void PrivacyPolicy::Exit() { runtime().platform().Quit(); }

void PrivacyPolicy::showLoadingScreen() {
    if (GameObject* o = LoadingCanvas.get()) o->SetActive(true);
    gameObject().SetActive(false);
}

}  // namespace scope
