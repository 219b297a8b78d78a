#pragma once
// A free-coin gift that opens a fixed number of minutes after the game started, and again
// that long after each claim. The first one created lives for the whole run (its timer is
// not stored: every launch waits anew); copies arriving with later visits to the main menu
// remove themselves. Its canvas shows only on the main menu.
#include "frontend/ClaimTimer.h"
#include "platform/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace scope {

class TimeReward : public Behaviour {
    SCOPE_COMPONENT(TimeReward, Behaviour)
public:
    using Clock = ClaimTimer::Clock;

    static Ref<TimeReward> instance;  // the live gift

    int timeInMinutes = 5;         // minutes between the start (or a claim) and the next gift
    Ref<Button> claimButtom;       // the claim button
    int rewardCoins = 40;          // coins per claim
    AudioClipRef sound_touch;      // click
    Ref<Text> coinText;            // message after a claim
    Ref<GameObject> popUpPanel;    // shown after a claim
    Ref<Text> countdownText;       // the wait left ("GIFT IN 04:59"), or "FREE GIFT" once it opens

    static void describe(TypeBuilder<TimeReward>& t);

    void Start() override;
    void Update() override;

    void ClaimReward();
    void Play_ButtonClickSound();

    Clock::time_point target() const { return targetTime.next(); }
    Clock::duration remaining() const { return remainingTime; }

private:
    void showCountdown();

    ClaimTimer targetTime;
    Clock::duration remainingTime{};
};

}  // namespace scope
