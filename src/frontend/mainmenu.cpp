/*
 * Prepares the main menu when its scene starts and then answers its buttons, which mostly play a
 * click, change stored settings or panels, and report an event. Several stored keys act as flags
 * by merely existing, whatever their value: the hint, the mute, the tutorial and the daily screen
 * are all tested with HasKey. Start fetches the music source that musicoff and musicon later
 * switch, so those two have no effect on the sound before it has run.
 */
#include "frontend/mainmenu.h"

#include <algorithm>

#include "ads/AnalyticsEvents.h"
#include "ads/MaxSDKManager.h"
#include "frontend/SceneRefs.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(mainmenu);

// Taken over by each controller in its Start, so it refers to the one started last.
Ref<mainmenu> mainmenu::inst;

using frontend::setActive;

void mainmenu::describe(TypeBuilder<mainmenu>& t) {
    // Private members such as the stars are bound here too, and the strings stay as they are when
    // a member is renamed.
    t.field("exitscreen", &mainmenu::exitscreen)
        .field("DailyRewardScreen", &mainmenu::DailyRewardScreen)
        .field("mainScreen", &mainmenu::mainScreen)
        .field("sound_touch", &mainmenu::sound_touch)
        .field("scoreText1", &mainmenu::scoreText1)
        .field("OnBoard", &mainmenu::OnBoard)
        .field("play", &mainmenu::play)
        .field("sound", &mainmenu::sound)
        .field("musicbtn", &mainmenu::musicbtn)
        .field("musicbtn1", &mainmenu::musicbtn1)
        .field("stars", &mainmenu::stars)
        .field("rateBtn", &mainmenu::rateBtn)
        .field("commentBtn", &mainmenu::commentBtn)
        .field("mailto", &mainmenu::mailto)
        .field("subject", &mainmenu::subject)
        .field("body", &mainmenu::body)
        .field("RateUsURL", &mainmenu::RateUsURL)
        .field("VexmoorURL", &mainmenu::VexmoorURL)
        .field("StornhelmURL", &mainmenu::StornhelmURL);
    // These strings are the lookup names of the handlers, so they must stay in step with whatever
    // calls them by name.
    t.op("Play_ButtonClickSound", &mainmenu::Play_ButtonClickSound)
        .op("PlayLevel", &mainmenu::PlayLevel)
        .op("Reset", &mainmenu::Reset)
        .op("Exiitscreen", &mainmenu::Exiitscreen)
        .op("noexit", &mainmenu::noexit)
        .op("Exit", &mainmenu::Exit)
        .op("Rateus", &mainmenu::Rateus)
        .op("StarsSelection", &mainmenu::StarsSelection)
        .op("CommentFun", &mainmenu::CommentFun)
        .op("SendEmail", &mainmenu::SendEmail)
        .op("Onboarding", &mainmenu::Onboarding)
        .op("musicoff", &mainmenu::musicoff)
        .op("musicon", &mainmenu::musicon)
        .op("DailyFun", &mainmenu::DailyFun)
        .op("Vexmoor", &mainmenu::Vexmoor)
        .op("Stornhelm", &mainmenu::Stornhelm)
        .op("SendActionButtonPressedEvent", &mainmenu::SendActionButtonPressedEvent);
}

void mainmenu::Start() {
    inst = this;
    Runtime& rt = runtime();
    StoredSettings& s = rt.settings();
    rt.log().Log("mainstart");
    rt.time().setTimeScale(1, "main menu");  // a level may have left the game frozen
    // The counter starts again from 0 on each visit to the menu.
    s.SetInt(keys::AdsCounter, 0);
    audio = GetComponent<AudioSource>();
    if (AudioSource* a = audio.get()) a->volume = 1.0f;
    rt.platform().orientation = ScreenOrientation::LandscapeLeft;
    setActive(exitscreen, false);

    // The hint comes back on every start until Onboarding writes this key.
    if (s.HasKey(keys::OnBoardM)) {
        rt.log().Log("No On Board");
    } else {
        rt.log().Log("OnBoardM");
        setActive(OnBoard, true);
        setActive(play, false);
        s.SetInt(keys::GoToTutorial, 1);
    }

    // Each branch only hides the button that does not apply. The other is never switched on here,
    // so it has to be active in the scene already.
    if (s.HasKey(keys::Music)) {
        if (AudioSource* a = audio.get()) a->setEnabled(false);
        setActive(musicbtn, false);
    } else {
        setActive(musicbtn1, false);
    }

    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleBannerVisibility();
}

void mainmenu::Update() {
    // Read anew each frame, so a reward claimed while the menu is open shows up at once.
    frontend::setText(scoreText1, std::to_string(stored::coins(runtime().settings())));
}

void mainmenu::Play_ButtonClickSound() { frontend::playOneShot(sound.get(), sound_touch, 1.0f); }

void mainmenu::PlayLevel() {
    Play_ButtonClickSound();
    Runtime& rt = runtime();
    StoredSettings& s = rt.settings();
    // Only the key's existence is tested, and the other branch creates it, so the tutorial is
    // chosen once until Reset deletes the key.
    if (s.HasKey(keys::PlayTutorial)) {
        rt.log().Log("Play Simple");
        rt.LoadScene("InAppPurchase");
    } else {
        // The very first play runs the tutorial level, which reads "PlayTutorial" = 1.
        s.SetInt(keys::PlayTutorial, 1);
        rt.log().Log("Play Tutorial");
        rt.LoadScene("Loading");
        // Clears the request that Start stored as 1 when it showed the hint.
        s.SetInt(keys::GoToTutorial, 0);
    }
    AnalyticsEvents::playGame(rt);
}

void mainmenu::Reset() {
    Play_ButtonClickSound();
    Runtime& rt = runtime();
    StoredSettings& s = rt.settings();
    // Also removes the flags tested by existence, so after the reload the hint returns, music is
    // on and the next play runs the tutorial. The rifles' unlock keys go as well.
    s.DeleteAll();
    // Must follow DeleteAll, which would erase these zeros; written afterwards, the six keys exist
    // with the value 0.
    for (std::string_view k : {keys::Quest, keys::SavedQuest, keys::Tutorial, keys::TotalScore, keys::Adam, keys::Eva})
        s.SetInt(k, 0);
    rt.LoadScene("MainMenu");
    AnalyticsEvents::gameReset(rt);
}

void mainmenu::Exiitscreen() {
    Play_ButtonClickSound();
    setActive(exitscreen, true);
    // Without an ads manager the exit panel still opens, just with no ad.
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ShowInterstitial();
}

void mainmenu::noexit() {
    Play_ButtonClickSound();
    setActive(exitscreen, false);
}

void mainmenu::Exit() {
    Play_ButtonClickSound();
    runtime().platform().Quit();
    AnalyticsEvents::gameExit(runtime());
}

void mainmenu::Rateus() {
    Play_ButtonClickSound();
    openStorePage(RateUsURL);
    AnalyticsEvents::rateUs(runtime());
}

void mainmenu::StarsSelection(int number) {
    Play_ButtonClickSound();
    // All stars go dark first, so that changing a rating from 5 to 2 also clears the upper three.
    for (const Ref<Image>& star : stars)
        if (Image* img = star.get()) img->setEnabled(false);
    // A number above the star count lights them all (never past the last one).
    const int lit = std::clamp(number, 0, static_cast<int>(stars.size()));
    for (int i = 0; i < lit; ++i)
        if (Image* img = stars[static_cast<size_t>(i)].get()) img->setEnabled(true);
    // Uses the number as passed, not the clamped count: 4 offers the store button and 3 the
    // comment button, never both.
    const bool toStore = number >= kRateThreshold;
    setActive(rateBtn, toStore);
    setActive(commentBtn, !toStore);
}

void mainmenu::CommentFun() { Play_ButtonClickSound(); }

void mainmenu::SendEmail() {
    Play_ButtonClickSound();
    // The three parts go in as the scene wrote them, without escaping.
    runtime().platform().OpenURL("mailto:" + mailto + "?subject=" + subject + "&body=" + body);
}

// Start looks for this key, so the hint is gone from the next start on; nothing on screen changes
// here.
void mainmenu::Onboarding() { runtime().settings().SetInt(keys::OnBoardM, 1); }

void mainmenu::musicoff() {
    if (AudioSource* a = audio.get()) a->setEnabled(false);
    runtime().settings().SetInt(keys::Music, 1);
}

void mainmenu::musicon() {
    if (AudioSource* a = audio.get()) a->setEnabled(true);
    // The key is deleted rather than set to 0, because HasKey would still find a stored 0 and keep
    // the music off.
    runtime().settings().DeleteKey(keys::Music);
}

void mainmenu::DailyFun() {
    Play_ButtonClickSound();
    StoredSettings& s = runtime().settings();
    // The first call opens the daily screen and the write below records it, so later calls open
    // the menu panel instead until the key is deleted.
    if (s.HasKey(keys::Dailyshown))
        setActive(mainScreen, true);
    else
        setActive(DailyRewardScreen, true);
    s.SetInt(keys::Dailyshown, 1);
}

void mainmenu::Vexmoor() { openStorePage(VexmoorURL); }
void mainmenu::Stornhelm() { openStorePage(StornhelmURL); }

void mainmenu::SendActionButtonPressedEvent(std::string buttonName) {
    AnalyticsEvents::buttonPressed(runtime(), buttonName);
}

// Shared by the three store buttons: an unset address leaves a log line and opens nothing.
void mainmenu::openStorePage(const std::string& url) {
    if (url.empty()) {
        runtime().log().Log("mainmenu: no store link is set for this button");
        return;
    }
    runtime().platform().OpenURL(url);
}

}  // namespace scope
