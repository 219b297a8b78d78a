/*
 * Fades a logo in from a single coroutine started by Start, then loads the next scene, or logs and
 * stops if none is named.
 */
#include "state/boot/SplashScreen.h"

#include <algorithm>

namespace scope {
SCOPE_REGISTER(SplashScreen);

void SplashScreen::describe(TypeBuilder<SplashScreen>& t) {
    t.field("splashImage", &SplashScreen::splashImage).field("sceneName", &SplashScreen::sceneName);
}

void SplashScreen::Start() { StartRoutine(fadeIn()); }

Routine SplashScreen::fadeIn() {
    float alpha = 0;
    if (Image* logo = splashImage.get()) logo->color.a = 0;
    while (alpha < 1) {
        co_await nextFrame();
        alpha = std::min(1.0f, alpha + kStep);
        if (alpha > 1 - kStep / 2) alpha = 1;  // a hundred float steps land a hair off 1
        // Looked up again after each wait, because the image may be gone by then; without it the
        // fade still takes its full length.
        if (Image* logo = splashImage.get()) logo->color.a = alpha;
    }
    if (sceneName.empty()) {
        runtime().log().Log("SplashScreen: no scene to load after the logo (sceneName is empty)");
        co_return;
    }
    runtime().LoadScene(sceneName);
}

}  // namespace scope
