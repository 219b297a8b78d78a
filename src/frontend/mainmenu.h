#pragma once
// The main menu's controller: sets the menu up when the scene starts (time scale,
// orientation, first-visit hint, music, banner), keeps the coin label current and carries the
// handlers of the menu's buttons. The very first press of play goes to the tutorial level
// through "Loading"; every later press goes to the armoury "InAppPurchase".
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scope {

class mainmenu : public Behaviour {
    SCOPE_COMPONENT(mainmenu, Behaviour)
public:
    static Ref<mainmenu> inst;  // the running main-menu controller
    static constexpr int kRateThreshold = 4;  // stars from which the rating leads to the store

    Ref<GameObject> exitscreen;         // exit confirmation panel
    Ref<GameObject> DailyRewardScreen;  // daily reward screen
    Ref<GameObject> mainScreen;         // the menu's own panel
    AudioClipRef sound_touch;           // click
    Ref<Text> scoreText1;               // coin balance
    Ref<GameObject> OnBoard;            // first-visit hint
    Ref<GameObject> play;               // play button, hidden while the hint shows
    Ref<AudioSource> sound;             // plays the click
    Ref<GameObject> musicbtn;           // shown while music is on (switches it off)
    Ref<GameObject> musicbtn1;          // shown while music is off (switches it on)
    std::string mailto;                 // feedback recipient
    std::string subject;
    std::string body;
    // Store pages: this game's (rate us) and the two sibling games'. Build configuration.
    std::string RateUsURL;
    std::string VexmoorURL;
    std::string StornhelmURL;

    static void describe(TypeBuilder<mainmenu>& t);

    void Start() override;
    void Update() override;

    void Play_ButtonClickSound();
    void PlayLevel();
    void Reset();
    void Exiitscreen();
    void noexit();
    void Exit();
    void Rateus();
    void StarsSelection(int number);
    void CommentFun();
    void SendEmail();
    void Onboarding();
    void musicoff();
    void musicon();
    void DailyFun();
    void Vexmoor();
    void Stornhelm();
    void SendActionButtonPressedEvent(std::string buttonName);

private:
    void openStorePage(const std::string& url);

    Ref<AudioSource> audio;           // the controller's own music source
    std::vector<Ref<Image>> stars;    // rate-us stars, first star first
    Ref<GameObject> rateBtn;          // "Rate" button of the rate-us dialog
    Ref<GameObject> commentBtn;       // "Comment" button of the rate-us dialog
};

}  // namespace scope
