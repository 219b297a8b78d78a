/*
 * Runs the menu's loading bar: Start() decides whether to show it and where it ends, then Update()
 * steps the slider and finally swaps the screens back. The static flag and launch serial carry the
 * decision across scene loads.
 */
#include "state/boot/loadinBarMainMenu.h"

#include <string>

namespace scope {
SCOPE_REGISTER(loadinBarMainMenu);

bool loadinBarMainMenu::isShow = false;
uint64_t loadinBarMainMenu::shownIn_ = 0;

void loadinBarMainMenu::describe(TypeBuilder<loadinBarMainMenu>& t) {
    t.field("mainScreen", &loadinBarMainMenu::mainScreen)
        .field("loadingCanvas", &loadinBarMainMenu::loadingCanvas)
        .field("loadingSlider", &loadinBarMainMenu::loadingSlider)
        .field("speed", &loadinBarMainMenu::speed).unit("frames").atLeast(1);
}

void loadinBarMainMenu::showLoadingScreen(bool on) {
    if (Canvas* c = loadingCanvas.get()) c->gameObject().SetActive(on);
    if (GameObject* m = mainScreen.get()) m->SetActive(!on);
}

void loadinBarMainMenu::Start() {
    // The flag counts only with a matching serial, so one left by an earlier game in this process
    // is ignored.
    if (isShow && shownIn_ == runtime().launchSerial()) {
        showLoadingScreen(false);
        return;
    }
    showLoadingScreen(true);
    isStartLoading = true;
    isShow = true;
    shownIn_ = runtime().launchSerial();
    full_ = kFull;
    if (Slider* s = loadingSlider.get(); s && s->maxValue < kFull) {
        // The value clamps at the slider's end and would never reach 100.
        runtime().log().Log("loadinBarMainMenu: the loading slider ends at " + std::to_string(s->maxValue) +
                            ", below 100; the bar closes at its end");
        full_ = s->maxValue;
    }
}

void loadinBarMainMenu::Update() {
    if (!isStartLoading) return;
    // Values below 1 become 1, which avoids a modulo by zero. A speed of 3 steps on frames 3, 6,
    // 9.
    const uint64_t every = speed < 1 ? 1 : static_cast<uint64_t>(speed);
    if (runtime().time().frameCount % every != 0) return;
    Slider* s = loadingSlider.get();
    // Tested before stepping, so the full bar stays up until the next qualifying frame. Without a
    // slider the screen closes here, and the menu does not stay hidden.
    if (!s || s->value >= full_) {
        isStartLoading = false;
        showLoadingScreen(false);
        return;
    }
    s->SetValue(s->value + 1);
}

}  // namespace scope
