#include "frontend/DailyRewardManage.h"

#include <algorithm>

#include "frontend/SceneRefs.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(DailyRewardManage);

using frontend::setActive;

void DailyRewardManage::describe(TypeBuilder<DailyRewardManage>& t) {
    t.field("panell", &DailyRewardManage::panell)
        .field("timer", &DailyRewardManage::timer)
        .field("nextIn", &DailyRewardManage::nextIn)
        .field("readyLine", &DailyRewardManage::readyLine)
        .field("DayCoin", &DailyRewardManage::DayCoin)
        .field("claimText1", &DailyRewardManage::claimText1)
        .field("claimed", &DailyRewardManage::claimed)
        .field("Days", &DailyRewardManage::Days).unit("days").range(0, 7)
        .field("b", &DailyRewardManage::b)
        .field("d", &DailyRewardManage::d)
        .field("claimcoinimage", &DailyRewardManage::claimcoinimage)
        .field("dailybtn", &DailyRewardManage::dailybtn);
    t.op("AvailDailyReward", &DailyRewardManage::AvailDailyReward)
        .op("dailyrewardbtn", &DailyRewardManage::dailyrewardbtn);
}

int DailyRewardManage::coinsFor(int daysBefore) {
    static constexpr int kPay[kCycleDays] = {100, 200, 300, 400, 500, 600, 1000};
    return daysBefore >= 0 && daysBefore < kCycleDays ? kPay[daysBefore] : 0;
}

size_t DailyRewardManage::dayButtonCount() const {
    GameObject* g = DayCoin.get();
    return g ? g->children().size() : 0;
}

Button* DailyRewardManage::dayButton(size_t i) const {
    GameObject* g = DayCoin.get();
    if (!g || i >= g->children().size()) return nullptr;
    return g->children()[i]->GetComponent<Button>();
}

void DailyRewardManage::setAllDayButtons(bool interactable) {
    for (size_t i = 0; i < dayButtonCount(); ++i)
        if (Button* btn = dayButton(i)) btn->interactable = interactable;
}

void DailyRewardManage::Start() {
    StoredSettings& s = runtime().settings();
    Days = s.GetInt(keys::Days);
    loadMoment(std::chrono::hours(24));
    setAllDayButtons(false);
    // A fresh cycle opens its first day at once, even while the countdown runs.
    if (s.GetInt(keys::Days) == 0)
        if (Button* first = dayButton(0)) first->interactable = true;
}

void DailyRewardManage::Update() {
    // Claimed days show their claimed artwork; the decoration at the day's own position
    // swaps between the two tile sets.
    const int shown = std::min<int>(Days, static_cast<int>(std::max(b.size(), d.size())));
    for (int i = 0; i < shown; ++i) {
        auto mark = [&](const std::vector<Ref<GameObject>>& tiles, bool showChild) {
            const Ref<GameObject>* tile = frontend::entry(tiles, i);
            GameObject* g = tile ? tile->get() : nullptr;
            if (!g) return;
            if (Image* img = g->GetComponent<Image>()) img->sprite = claimed;
            if (static_cast<size_t>(i) < g->children().size()) g->children()[static_cast<size_t>(i)]->SetActive(showChild);
        };
        mark(b, false);
        mark(d, true);
    }

    const bool running = tickBar();
    // A day that can be claimed now is not waiting for the countdown (a fresh cycle opens its
    // first day while the clock still runs): say so instead of showing the wait.
    bool claimable = false;
    for (size_t i = 0; i < dayButtonCount() && !claimable; ++i)
        if (Button* btn = dayButton(i)) claimable = btn->interactable;
    // The ready line stands on its own, centred; the wait reads as "Next reward in" and the
    // time beside it. Without a ready line of its own the card says it where the wait goes.
    static constexpr const char* kReady = "Your reward is ready: claim it!";
    const bool ownLine = static_cast<bool>(readyLine);
    frontend::setText(readyLine, claimable ? kReady : "");
    frontend::setText(nextIn, claimable ? (ownLine ? "" : kReady) : "Next reward in");
    if (running) {
        frontend::setText(timer, claimable ? std::string() : NextClaimMoment::countdownText(remainingTime));
        return;
    }
    // The countdown is over: the day after the claimed ones opens. The first button is left
    // as the first frame set it.
    for (size_t i = 1; i < dayButtonCount(); ++i) {
        Button* btn = dayButton(i);
        if (!btn) continue;
        const bool open = static_cast<int>(i) == Days;
        if (open) runtime().log().Log(std::to_string(i) + "Day");
        btn->interactable = open;
    }
}

void DailyRewardManage::AvailDailyReward() {
    StoredSettings& s = runtime().settings();
    restartForADay();
    if (const int coins = coinsFor(Days); coins > 0) {
        stored::addCoins(s, coins);
        frontend::setText(claimText1, "You Got " + std::to_string(coins) + " Coins");
    }
    setActive(dailybtn, true);
    ++Days;
    s.SetInt(keys::Days, Days);
    setAllDayButtons(false);
    if (s.GetInt(keys::Days) == kCycleDays) s.DeleteKey(keys::Days);
    setActive(panell, false);
    setActive(claimcoinimage, true);
}

void DailyRewardManage::dailyrewardbtn() {
    setActive(dailybtn, false);
    setActive(panell, true);
}

}  // namespace scope
