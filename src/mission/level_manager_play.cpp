// Mission control every frame (coin display, outcome checks, the countdown and its label) and
// the play buttons that drive the player rig directly and page the tutorial.
#include <cstdio>

#include "kit/InputState.h"
#include "kit/WeaponController.h"
#include "mission/FailAndKill.h"
#include "mission/MissionScene.h"
#include "mission/level_manager.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
using namespace sceneops;

void LevelManager::Update() {
    StoredSettings& store = runtime().settings();
    // 1. The coin balance, which kills and rewards change while the level runs.
    if (GameObject* coins = Score.get()) setText(coins, std::to_string(stored::coins(store)));

    // 2. Outcome checks: every objective count at zero, then the story kill requirement.
    if (startLevel) {
        for (std::int32_t left : *Amount)
            if (left == 0) counter += 1;
        if (counter == static_cast<std::int32_t>(Amount->size())) {
            startLevel = false;
            successed();
        }
        counter = 0;
    }
    if (store.GetInt(keys::StoryMode) == 1) {
        if (const StoryRow* row = storyRow(storylevel); row && killcounter == row->requiredKills) {
            killcounter = 0;
            missionWon();
            StartRoutine(waittoOnCutscene());
        }
    }

    // 3. The countdown, on game time: it stands still while the game is frozen.
    if (allowTimer) {
        timeLeft -= runtime().time().deltaTime;
        if (timeLeft < 0) {
            timeLeft = 0;
            allowTimer = false;
            if (questId == kTrapQuest) {
                setActive(cfpp, false);
                if (auto* ending = GetComponent<FailAndKill>()) ending->Kill();
            } else {
                failBecause(FailCause::OutOfTime);
                StartRoutine(missionFailed());
            }
        }
    }
    // 4. The label shows whole seconds, truncated toward zero.
    setText(timerLabel1, Method1(static_cast<int>(timeLeft)));
}

std::string LevelManager::Method1(int secs) {
    const int minutes = (secs % 3600) / 60;
    const int seconds = secs % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
    return text;
}

// ---- fire and zoom buttons ---------------------------------------------------------------------

void LevelManager::Fire() {
    if (WeaponController* w = WeaponController::instance.get()) w->Fire();
    if (GameObject* page = entry(TutPNL, 0, "TutPNL")) page->SetActive(false);
    if (GameObject* page = entry(TutPNL, 2, "TutPNL")) page->SetActive(true);
}

void LevelManager::Fire_on() { StartRoutine(FireOn()); }

void LevelManager::zoom() {
    if (InputState* in = inputState()) in->zoom = true;
}

void LevelManager::zoomIn() {
    setScopeFlags(true);
    if (GameObject* page = entry(TutPNL, 1, "TutPNL")) page->SetActive(false);
    if (GameObject* page = entry(TutPNL, 0, "TutPNL")) page->SetActive(true);
}

void LevelManager::zoomOut() {
    setScopeFlags(false);
    if (GameObject* page = entry(TutPNL, 2, "TutPNL")) page->SetActive(false);
    if (GameObject* page = entry(TutPNL, 3, "TutPNL")) page->SetActive(true);
}

void LevelManager::ScopeOff() { setScopeFlags(false); }

void LevelManager::Reload() {
    Tutorial_Yes = false;
    if (WeaponController* w = WeaponController::instance.get()) w->Reload();
    if (GameObject* page = entry(TutPNL, 3, "TutPNL")) page->SetActive(false);
    StartRoutine(WaitForCong());
}

}  // namespace scope
