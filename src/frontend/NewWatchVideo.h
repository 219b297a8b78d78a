#pragma once
// Two rewarded-video offers: free coins on the main menu (three videos a period, then a
// day's cool-down kept by CoinRewards on the same object) and a locked rifle in the armoury
// (on the WeaponManager's object). The screens never receive the reward: they leave
// "GetCoins" in the stored settings and ask the ad manager for a rewarded advert, whose
// reward handler pays the 100 coins. Without a network connection both show the
// no-internet popup and change nothing.
//
// The rifle offer also follows its advert: when the reward was paid (the handler consumed
// "GetCoins") it calls `onVideoWatched`, and when no advert could be shown it calls
// `onVideoNotAvailable` (the scene binds them to ifVideoWatched / ifVideoNotWatched).
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"

namespace scope {

class NewWatchVideo : public Behaviour {
    SCOPE_COMPONENT(NewWatchVideo, Behaviour)
public:
    static constexpr int kVideosPerPeriod = 3;  // free-coin videos before the cool-down

    Ref<GameObject> noInternet_Popup;  // shown without a network connection
    Ref<GameObject> freeCoin;          // the free-coin button
    std::vector<Binding> onVideoWatched;
    std::vector<Binding> onVideoNotAvailable;

    static void describe(TypeBuilder<NewWatchVideo>& t);

    void Start() override;

    void freecoins();
    void watchVideo();
    void ifVideoWatched();
    void ifVideoNotWatched();

private:
    bool offline();
    // Asks for the rewarded advert; true when one was ready and went on screen.
    bool requestAdvert();
    Routine followRifleAdvert();
    RoutineHandle following_;
};

}  // namespace scope
