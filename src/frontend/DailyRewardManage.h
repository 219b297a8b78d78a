#pragma once
// The seven-day reward calendar of the main menu: one claim a day paying 100, 200, 300, 400,
// 500, 600 and 1000 coins for days 1 to 7, with a countdown to the next claim. "Days" counts
// the claims of the current cycle; the seventh claim deletes it, so the next cycle starts at
// day 1 the next time the calendar is created.
#include <string>
#include <vector>

#include "frontend/ClaimCountdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace scope {

class DailyRewardManage : public ClaimCountdown {
    SCOPE_COMPONENT(DailyRewardManage, ClaimCountdown)
public:
    static constexpr int kCycleDays = 7;

    Ref<GameObject> panell;          // the calendar panel
    Ref<Text> claimText1;            // message after a claim
    SpriteRef claimed;               // image of a claimed day
    int Days = 0;                    // claims in this cycle, loaded from "Days" on the first frame
    std::vector<Ref<GameObject>> b;  // first set of day tiles, by day
    std::vector<Ref<GameObject>> d;  // second set of day tiles, by day
    Ref<GameObject> claimcoinimage;  // shown after a claim
    Ref<GameObject> dailybtn;        // opens the calendar panel

    static void describe(TypeBuilder<DailyRewardManage>& t);

    void Start() override;
    void Update() override;

    // Day buttons: claims the current day.
    void AvailDailyReward();
    // Hides the daily button and opens the calendar.
    void dailyrewardbtn();

    // Coins paid by a claim made when `daysBefore` days of the cycle were already claimed
    // (0 for anything outside 0..6).
    static int coinsFor(int daysBefore);

private:
    void setAllDayButtons(bool interactable);
    Button* dayButton(size_t i) const;
    size_t dayButtonCount() const;

    Ref<Text> timer;           // countdown text
    Ref<Text> nextIn;          // the words before the countdown
    Ref<Text> readyLine;       // says the reward is ready, centred, while the wait is not shown
    Ref<GameObject> DayCoin;   // parent of the seven day buttons, child i = day i + 1
};

}  // namespace scope
