/*
 * Locks the free-coin offer for a day and reopens its button once the inherited bar is empty.
 */
#include "frontend/CoinRewards.h"

#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(CoinRewards);

void CoinRewards::describe(TypeBuilder<CoinRewards>& t) {
    t.field("myButton", &CoinRewards::myButton);
    t.op("AvailDailyReward", &CoinRewards::AvailDailyReward);
}

void CoinRewards::Start() { loadMoment(kFirstWait); }

void CoinRewards::Update() {
    if (tickBar()) return;
    if (Button* b = myButton.get()) b->interactable = true;
    StoredSettings& s = runtime().settings();
    // This branch runs every frame once the bar is empty, so the key is deleted only while
    // present.
    if (s.HasKey(keys::Gotit)) s.DeleteKey(keys::Gotit);
}

void CoinRewards::AvailDailyReward() {
    restartForADay();
    StoredSettings& s = runtime().settings();
    // The next period counts its videos from 0.
    s.DeleteKey(keys::FreeCoin);
    s.SetInt(keys::Gotit, 1);
}

}  // namespace scope
