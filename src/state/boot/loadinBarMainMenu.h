#pragma once
// The loading bar over the main menu, shown on the first entry to the menu in a run only:
// `isShow` is a process-wide flag that survives scene loads and is cleared when the process
// ends. It belongs to the game that set it: a later game in the same process (a replay, a
// test) reads it as cleared, as a new process would. The bar advances by 1 on every frame
// whose number is a multiple of `speed` and closes on the first such frame after it has
// reached 100.
#include "platform/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"

namespace scope {

class loadinBarMainMenu : public Behaviour {
    SCOPE_COMPONENT(loadinBarMainMenu, Behaviour)
public:
    static constexpr float kFull = 100;  // slider value at which the bar closes

    static bool isShow;  // the bar has been shown in this run

    Ref<GameObject> mainScreen;   // the main menu panel
    Ref<Canvas> loadingCanvas;    // the loading screen over the menu
    Ref<Slider> loadingSlider;    // the bar; its range must reach 100
    int speed = 1;                // frames per step; values below 1 count as 1

    static void describe(TypeBuilder<loadinBarMainMenu>& t);

    void Start() override;
    void Update() override;

    bool loading() const { return isStartLoading; }

private:
    void showLoadingScreen(bool on);
    bool isStartLoading = false;
    static uint64_t shownIn_;  // the Runtime::launchSerial() of the game that set isShow
    float full_ = kFull;  // kFull, or the slider's end when its range stops short of it
};

}  // namespace scope
