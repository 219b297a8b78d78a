#include "combat/AchievementUI.h"

#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(AchievementUI);

void AchievementUI::shotAtBodyPart(std::string part) {
    const char* msg = nullptr;
    if (part == "head") msg = "HeadShot";
    else if (part == "neck") msg = "NeckShot";
    else if (part == "leg") msg = "LegShot";
    if (!msg) {
        runtime().log().Log("No Body Part found");
        return;
    }
    StartRoutine(message(msg));
}

Routine AchievementUI::message(std::string msg) {
    if (Text* label = bodyShotText.get()) label->text = msg;
    // The label shows 1 s after the shot, for 2 s (game time, so bullet time stretches it).
    co_await wait(1.0);
    if (Text* label = bodyShotText.get()) label->gameObject().SetActive(true);
    co_await wait(2.0);
    if (Text* label = bodyShotText.get()) label->gameObject().SetActive(false);
}

}  // namespace scope
