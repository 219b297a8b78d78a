#include "state/boot/EmptyScene.h"

#include "ads/MaxSDKManager.h"

namespace scope {
SCOPE_REGISTER(EmptyScene);

void EmptyScene::Start() {
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleBannerVisibility();
    StartRoutine(loadMenu());
}

Routine EmptyScene::loadMenu() {
    co_await wait(kDelaySeconds);
    runtime().LoadScene("MainMenu");
}

}  // namespace scope
