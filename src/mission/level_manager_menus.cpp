// Mission control's in-level menus: pause, settings, the info panel, the target panel, leaving
// the level, rating and feedback. Popups that freeze the game do not touch the time scale:
// they raise a request on the player's input state, which calls back on its next frame and
// gives the player controller one pause press (one freeze or unfreeze per request).
#include <algorithm>

#include "kit/InputState.h"
#include "mission/LevelMission.h"
#include "mission/MissionScene.h"
#include "mission/SoundAndSensitivityManager.h"
#include "mission/StoreLinks.h"
#include "mission/level_manager.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
using namespace sceneops;

// ---- pause ------------------------------------------------------------------------------------

void LevelManager::PauseMenu() {
    playButtonSound();
    hideGUI();
    // The popup is not opened here. OnPause opens it when the input state answers this request, so
    // showing it in this method as well would get out of step with `paused`.
    if (InputState* in = inputState()) in->RequestPause();
}

void LevelManager::OnPause() {
    playButtonSound();
    // One callback serves both directions: PauseMenu and Resume raise the same request, and
    // `paused` tells which one is being answered. While a cutscene runs the closing branch is
    // taken whatever `paused` says, so the pause popup cannot open over it.
    if (paused || IsCutSceneRunning) {
        setActive(pausePopUp, false);
        paused = false;
        hideMRec();
    } else {
        setActive(pausePopUp, true);
        paused = true;
    }
}

void LevelManager::Resume() {
    playButtonSound();
    // Undoes the hideGUI of PauseMenu. The popup itself goes away in OnPause, which finds `paused`
    // true and takes its closing branch.
    showGUI();
    if (InputState* in = inputState()) in->RequestPause();
    hideMRec();
}

// ---- settings ---------------------------------------------------------------------------------

void LevelManager::Settings() {
    playButtonSound();
    // Over the pause menu the game is frozen already: a time toggle here would set it running
    // behind the settings, so the popup opens at once and time stays stopped.
    if (paused) toggleSettingsPopUp();
    else if (InputState* in = inputState()) in->RequestSettings();
}

void LevelManager::OnChangeSettings() {
    playButtonSound();
    toggleSettingsPopUp();
}

void LevelManager::toggleSettingsPopUp() {
    ChangeSettings = !ChangeSettings;
    setActive(SettingsPopUp, ChangeSettings);
    // Under the pause menu the HUD stays hidden until Resume.
    if (paused) return;
    if (ChangeSettings) hideGUI();
    else showGUI();
}

void LevelManager::SettingsOk() {
    playButtonSound();
    if (paused) toggleSettingsPopUp();
    else if (InputState* in = inputState()) in->RequestSettings();
    if (auto* s = GetComponent<SoundAndSensitivityManager>()) {
        runtime().settings().SetFloat(keys::MouseSensitivity, s->Sensitivity);
        runtime().settings().SetFloat(keys::VolumeLevel, s->Volume);
    }
}

// ---- info panel -------------------------------------------------------------------------------

void LevelManager::InfoPanel() {
    playButtonSound();
    hideGUI();
    if (InputState* in = inputState()) in->RequestInfoPause();
    if (storyMode()) {
        log("YES");
        // `storyText` may have fewer entries than there are story levels. With three entries,
        // levels 3 and 4 find no text and the labels stay as they were.
        const bool hasText = storylevel >= 0 && static_cast<size_t>(storylevel) < storyText.size();
        if (storylevel >= 0 && storylevel <= 3 && hasText) {
            const std::string& text = storyText[static_cast<size_t>(storylevel)];
            setText(InfoText, text);
            if (storylevel == 0) log("1" + text);
            if (storylevel == 1) log("2" + text);
        } else if (storylevel == 4 && hasText) {
            setText(questInfoPanel.get(), storyText[4]);
        }
    }
    showMRec();
}

void LevelManager::OpenInfoPanel() {
    playButtonSound();
    if (infoPause) {
        setActive(questInfoPanel, false);
        infoPause = false;
    } else {
        setActive(questInfoPanel, true);
        // A chapter's text was written by InfoPanel; the catalogue's statement is a
        // level-mode mission's, not the chapter's.
        if (levelMode()) {
            LevelMission* catalogue = mission();
            setText(questInfoPanel.get(), catalogue ? catalogue->quest : std::string());
        }
        infoPause = true;
    }
}

void LevelManager::close(GameObject* /*panel*/) {
    playButtonSound();
    showGUI();
    // The argument is ignored. The panel is shut by OpenInfoPanel, which finds `infoPause` true
    // when this second request is answered.
    if (InputState* in = inputState()) in->RequestInfoPause();
    hideMRec();
}

// ---- target panel --------------------------------------------------------------------------------

void LevelManager::openCloseTargetPanel() { targetTab.toggle(panel); }

void LevelManager::panelAnimOnStart() { StartRoutine(targetTab.showOnStart(panel)); }

// ---- leaving the level -------------------------------------------------------------------------

void LevelManager::Home() {
    playButtonSound();
    sendLevelEvent("Home_Level_No");
    // A won mission left by HOME keeps what NEXT would have kept: the next mission unlocked,
    // or the next chapter the one to play.
    if (won_) {
        if (levelMode()) advanceQuest();
        else if (storyMode()) advanceStory();
    }
    runtime().LoadScene("MainMenu");
    hideMRec();
}

void LevelManager::Restart() {
    playButtonSound();
    // LoadScene does not end this method: the event, the hidden MRec and the interstitial below
    // still follow in the same call.
    runtime().LoadScene("Loading");
    sendLevelEvent("Restart_Level_No");
    hideMRec();
    showInterstitial();
}

void LevelManager::nextLevel() {
    StoredSettings& store = runtime().settings();
    log(std::to_string(stored::storyLevel(store)));
    if (levelMode()) {
        questProgression();
    } else if (storyMode()) {
        log("Story next");
        const bool finished = stored::storyLevel(store) == kStoryLevelCount - 1;
        if (!finished) log("Story Mode Next");
        advanceStory();
        hideMRec();
        if (finished) {
            // Back to the mode selection, the story (and its opening) armed again.
            store.SetInt(keys::OnModeSelection, 1);
            runtime().LoadScene("InAppPurchase");
        } else {
            runtime().LoadScene("Loading");
        }
    }
    hideMRec();
    showInterstitial();
}

void LevelManager::advanceStory() {
    StoredSettings& store = runtime().settings();
    if (stored::storyLevel(store) == kStoryLevelCount - 1) {
        // The story is finished: the next play-through starts again with its opening.
        storylevel = 0;
        store.DeleteKey(keys::StartCutscene);
        store.SetInt(keys::StoryLevel, 0);
        store.SetInt(keys::ModeCompleted, 1);
    } else {
        store.SetInt(keys::StoryLevel, stored::storyLevel(store) + 1);
        store.SetInt(keys::StoryMode, 1);
    }
}

// Takes the same step as finishing the mission, but without the mode check that nextLevel makes.
void LevelManager::skipLevel() { questProgression(); }

// ---- rating and feedback -------------------------------------------------------------------------

void LevelManager::RateUs() {
    runtime().platform().OpenURL(std::string(StoreLinks::kThisGame));
    setActive(rateUsPopUp, false);
    // Rating also leaves the level: the player moves on just as with the next button.
    nextLevel();
}

void LevelManager::RateUsForFail() {
    runtime().platform().OpenURL(std::string(StoreLinks::kThisGame));
    setActive(rateUsPopUp, true);
}

void LevelManager::StarsSelection(int number) {
    playButtonSound();
    const int count = static_cast<int>(stars.size());
    // The number is used as a bound for indexing `stars`, so it must lie between 0 and the star
    // count. With five stars, 7 becomes 5 and -1 becomes 0.
    if (number < 0 || number > count) {
        log("LevelManager: " + std::to_string(number) + " stars asked of a rating with " + std::to_string(count));
        number = std::clamp(number, 0, count);
    }
    // Every star goes dark first. Otherwise going from 5 down to 2 would leave the last three lit.
    for (const Ref<Image>& s : stars)
        if (Image* i = s.get()) i->setEnabled(false);
    for (int k = 0; k < number; ++k)
        if (Image* i = stars[static_cast<size_t>(k)].get()) i->setEnabled(true);
    // Exactly one of the two buttons shows: 4 stars or more offer the store, 3 or fewer the
    // comment. The clamped number is tested, so a rating with just three stars never offers the
    // store.
    const bool offerStore = number > 3;
    setActive(rateBtn, offerStore);
    setActive(commentBtn, !offerStore);
}

void LevelManager::RateFun() { playButtonSound(); }
void LevelManager::CommentFun() { playButtonSound(); }

void LevelManager::SendEmail() {
    playButtonSound();
    runtime().platform().OpenURL("mailto:" + mailto + "?subject=" + subject + "&body=" + body);
}

void LevelManager::showNative() { showMRec(); }
void LevelManager::hidebaner() { hideMRec(); }

void LevelManager::nativeBanner() { runtime().platform().OpenURL(std::string(StoreLinks::kSiblingGame)); }

}  // namespace scope
