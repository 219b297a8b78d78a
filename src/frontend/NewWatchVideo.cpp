/*
 * Runs two rewarded-video offers, free coins and a locked rifle. Both stop when offline, set
 * "GetCoins" to 1 and then request the advert. The coin offer counts its videos and hands its lock
 * to CoinRewards, while the rifle offer waits in a routine for "GetCoins" to change before it
 * calls its bindings.
 */
#include "frontend/NewWatchVideo.h"

#include "ads/MaxSDKManager.h"
#include "platform/devices/ServicesSystem.h"
#include "frontend/CoinRewards.h"
#include "frontend/SceneRefs.h"
#include "frontend/WeaponManager.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(NewWatchVideo);

using frontend::setActive;

void NewWatchVideo::describe(TypeBuilder<NewWatchVideo>& t) {
    t.field("noInternet_Popup", &NewWatchVideo::noInternet_Popup)
        .field("freeCoin", &NewWatchVideo::freeCoin)
        .field("onVideoWatched", &NewWatchVideo::onVideoWatched)
        .field("onVideoNotAvailable", &NewWatchVideo::onVideoNotAvailable);
    t.op("freecoins", &NewWatchVideo::freecoins)
        .op("watchVideo", &NewWatchVideo::watchVideo)
        .op("ifVideoWatched", &NewWatchVideo::ifVideoWatched)
        .op("ifVideoNotWatched", &NewWatchVideo::ifVideoNotWatched);
}

// The lock outlives the scene through the "gotit" key, so a reloaded menu starts with the button
// closed.
void NewWatchVideo::Start() {
    if (runtime().settings().HasKey(keys::Gotit))
        if (Button* b = frontend::buttonOf(freeCoin)) b->interactable = false;
}

bool NewWatchVideo::offline() {
    if (runtime().platform().networkReachable) return false;
    setActive(noInternet_Popup, true);
    return true;
}

bool NewWatchVideo::requestAdvert() {
    MaxSDKManager* ads = MaxSDKManager::instance.get();
    if (!ads) return false;
    // Readiness is read before the show call, because showing may use up the loaded advert. The
    // show call is made even when none is ready.
    const bool ready = services(runtime()).ads().isReady(AdFormat::Rewarded, ads->RewardedAdUnitId);
    ads->ShowRewardedAd();
    return ready;
}

void NewWatchVideo::freecoins() {
    if (offline()) return;
    StoredSettings& s = runtime().settings();
    const int taken = s.GetInt(keys::FreeCoin);
    // With three videos a period, stored counts 0 and 1 become 1 and 2; a count of 2 means this is
    // the third video, which takes the locking branch.
    if (taken < kVideosPerPeriod - 1) {
        s.SetInt(keys::FreeCoin, taken + 1);
        s.SetInt(keys::GetCoins, 1);
    } else {
        // The period's last video: the offer locks at once, whether or not an advert shows.
        s.SetInt(keys::GetCoins, 1);
        if (Button* b = frontend::buttonOf(freeCoin)) b->interactable = false;
        if (auto* cool = GetComponent<CoinRewards>()) cool->AvailDailyReward();
    }
    requestAdvert();
}

void NewWatchVideo::watchVideo() {
    if (offline()) return;
    StoredSettings& s = runtime().settings();
    if (auto* armoury = GetComponent<WeaponManager>()) {
        if (armoury->count == 1) s.SetInt(keys::Weapon1, 1);
        if (armoury->count == 2) s.SetInt(keys::Weapon2, 1);
    }
    // Must be set before the routine starts: its wait ends on any value other than 1, so a
    // leftover 0 would report a reward at once.
    s.SetInt(keys::GetCoins, 1);
    // An earlier routine may still be waiting after an advert closed early. Left running, it would
    // see the same payment and call onVideoWatched a second time.
    StopRoutine(following_);
    if (requestAdvert())
        following_ = StartRoutine(followRifleAdvert());
    else
        invokeAll(onVideoNotAvailable, this);
}

Routine NewWatchVideo::followRifleAdvert() {
    // The reward handler sets "GetCoins" back to 0 when it pays; an advert closed early
    // leaves it at 1 and the rifle stays locked.
    co_await waitUntil([this] { return runtime().settings().GetInt(keys::GetCoins) != 1; });
    invokeAll(onVideoWatched, this);
}

void NewWatchVideo::ifVideoWatched() {
    auto* armoury = GetComponent<WeaponManager>();
    if (!armoury) {
        runtime().log().Log("NewWatchVideo.ifVideoWatched: no WeaponManager on \"" + gameObject().name + "\"");
        return;
    }
    setActive(armoury->BuyfailedPanel, false);
    armoury->unlockWeaponByWatchingAdd();
}

void NewWatchVideo::ifVideoNotWatched() {
    auto* armoury = GetComponent<WeaponManager>();
    if (!armoury) {
        runtime().log().Log("NewWatchVideo.ifVideoNotWatched: no WeaponManager on \"" + gameObject().name + "\"");
        return;
    }
    setActive(armoury->BuyfailedPanel, false);
    setActive(armoury->VideoNotAvailablePanel, true);
}

}  // namespace scope
