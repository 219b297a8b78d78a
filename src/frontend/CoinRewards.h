#pragma once
// The cool-down of the free-coin video offer. Once the offer is used up ("gotit") it stays
// locked until the countdown has run out; then the button opens again and "gotit" goes.
// It pays nothing itself: the offer's coins come from the rewarded advert.
#include "frontend/ClaimCountdown.h"
#include "platform/ui/Button.h"

namespace scope {

class CoinRewards : public ClaimCountdown {
    SCOPE_COMPONENT(CoinRewards, ClaimCountdown)
public:
    // The moment written when none is stored yet.
    static constexpr std::chrono::hours kFirstWait{60};

    static void describe(TypeBuilder<CoinRewards>& t);

    void Start() override;
    void Update() override;

    // The offer's last video of the period was taken: lock it for a day.
    void AvailDailyReward();

private:
    Ref<Button> myButton;  // the free-coin offer's button
};

}  // namespace scope
