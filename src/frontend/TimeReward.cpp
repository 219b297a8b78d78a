/*
 * Repeats a wait that ends in a coin gift. Start arms the timer, Update redraws the wait or the
 * open button from the platform's clock, and ClaimReward pays and arms the timer again. An object
 * not held in `instance` neither arms its timer in Start nor draws in Update.
 */
#include "frontend/TimeReward.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "frontend/SceneRefs.h"
#include "platform/ui/Canvas.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(TimeReward);

Ref<TimeReward> TimeReward::instance;

void TimeReward::describe(TypeBuilder<TimeReward>& t) {
    t.field("timeInMinutes", &TimeReward::timeInMinutes).unit("min").atLeast(0)
        .field("claimButtom", &TimeReward::claimButtom)
        .field("rewardCoins", &TimeReward::rewardCoins).unit("coins").atLeast(0)
        .field("sound_touch", &TimeReward::sound_touch)
        .field("coinText", &TimeReward::coinText)
        .field("popUpPanel", &TimeReward::popUpPanel)
        .field("countdownText", &TimeReward::countdownText);
    t.op("ClaimReward", &TimeReward::ClaimReward).op("Play_ButtonClickSound", &TimeReward::Play_ButtonClickSound);
}

void TimeReward::Start() {
    if (instance && instance.get() != this) {
        runtime().Destroy(&gameObject());
        return;
    }
    // Must be set before the first Update, which ignores any object other than the one held here.
    instance = this;
    targetTime.restart(runtime().platform().now(), std::chrono::minutes(timeInMinutes));
    runtime().DontDestroyOnLoad(&gameObject());
}

void TimeReward::Update() {
    if (instance.get() != this) return;  // a copy on its way out
    // Only the canvas is switched, not the object, so Update keeps running in other scenes and can
    // turn it on again.
    if (Canvas* c = GetComponent<Canvas>()) c->setEnabled(runtime().activeScene() == "MainMenu");
    const Clock::time_point now = runtime().platform().now();
    if (targetTime.running(now)) {
        remainingTime = targetTime.remaining(now);
        showCountdown();
    } else {
        if (Button* b = claimButtom.get()) b->interactable = true;
        frontend::setText(countdownText, "FREE GIFT");
    }
}

void TimeReward::showCountdown() {
    // Whole seconds rounded up, so the label never reads 00:00 while the gift is still shut.
    using namespace std::chrono;
    // With 299.2 s left this gives 300 and the label 05:00; with 0.3 s left, 1 and 00:01. Minutes
    // never roll into hours.
    const auto left = ceil<seconds>(remainingTime).count();
    char text[32];
    std::snprintf(text, sizeof text, "GIFT IN %02lld:%02lld", static_cast<long long>(left / 60),
                  static_cast<long long>(left % 60));
    frontend::setText(countdownText, text);
}

void TimeReward::ClaimReward() {
    Play_ButtonClickSound();
    // The wait counts from the claim, not from the opening: with 5 minutes, a gift opened at 12:05
    // and claimed at 12:20 returns at 12:25.
    targetTime.restart(runtime().platform().now(), std::chrono::minutes(timeInMinutes));
    StoredSettings& s = runtime().settings();
    stored::addCoins(s, rewardCoins);
    frontend::setInteractable(claimButtom, false);
    // The message names the coins actually paid.
    frontend::setText(coinText, "You Got " + std::to_string(rewardCoins) + " Free Coins!");
    frontend::setActive(popUpPanel, true);
}

void TimeReward::Play_ButtonClickSound() {
    frontend::playOneShot(GetComponent<AudioSource>(), sound_touch, 0.7f);
}

}  // namespace scope
