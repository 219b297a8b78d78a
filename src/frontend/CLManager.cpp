/*
 * Paints the level buttons once at start from the saved progress, then waits for presses. A press
 * goes through setLevel, which rejects negative numbers, to a routine that plays the sound,
 * pauses, checks the lock and only then stores the choice and changes scene. The lock check uses
 * the progress read at start, so Start has to run before a press can be judged correctly.
 */
#include "frontend/CLManager.h"

#include "ads/MaxSDKManager.h"
#include "frontend/SceneRefs.h"
#include "kit/AttentionTween.h"
#include "kit/ShineEffect.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(CLManager);

void CLManager::describe(TypeBuilder<CLManager>& t) {
    t.field("level", &CLManager::level).atLeast(1)
        .field("levelKey", &CLManager::levelKey)
        .field("levelIcons", &CLManager::levelIcons)
        .field("container", &CLManager::container)
        .field("lockImage", &CLManager::lockImage)
        .field("buttonSound", &CLManager::buttonSound)
        .field("music", &CLManager::music);
    t.op("setLevel", &CLManager::setLevel)
        .op("watchVideo", &CLManager::watchVideo)
        .op("onboardCr", &CLManager::onboardCr)
        .op("back", &CLManager::back);
}

void CLManager::Start() {
    Runtime& rt = runtime();
    StoredSettings& s = rt.settings();
    level = s.GetInt(keys::SavedQuest);
    currentlevel = stored::quest(s);
    // The press delay is counted in game time, so a time scale left at zero by an earlier scene
    // would hold up every level press.
    rt.time().setTimeScale(1, "level select");
    GameObject* box = container.get();

    // The level to play next draws attention to itself.
    if (box && currentlevel >= 0 && static_cast<size_t>(currentlevel) < box->children().size()) {
        GameObject* next = box->children()[static_cast<size_t>(currentlevel)];
        if (auto* tween = next->GetComponent<AttentionTween>()) {
            tween->Play();
            if (auto* shine = next->GetComponent<ShineEffect>()) shine->SetShine(true);
        }
    }

    // The key's presence alone switches this object's own source off; its stored value is not
    // looked at.
    if (s.HasKey(keys::Music))
        if (auto* own = GetComponent<AudioSource>()) own->setEnabled(false);

    if (!box) return;
    const int saved = s.GetInt(keys::SavedQuest);
    // The container's last child is not a level button.
    const int levels = static_cast<int>(box->children().size()) - 1;
    // With 5 children and a saved level of 2, buttons 0 to 2 get their icons and button 3 gets the
    // lock. An unlocked button beyond the icon list keeps the picture the scene gave it.
    for (int i = 0; i < levels; ++i) {
        GameObject* btn = box->children()[static_cast<size_t>(i)];
        Image* img = btn->GetComponent<Image>();
        if (saved >= i && static_cast<size_t>(i) < levelIcons.size()) {
            if (img) img->sprite = levelIcons[static_cast<size_t>(i)];
        }
        if (saved < i) {
            if (img) img->sprite = lockImage;
            // A locked button also hides its first two children; the bound on k covers buttons
            // with fewer.
            for (size_t k = 0; k < 2 && k < btn->children().size(); ++k) btn->children()[k]->SetActive(false);
        }
    }
}

void CLManager::setLevel(int selectedLevel) {
    if (selectedLevel < 0) {
        runtime().log().Log("CLManager.setLevel: no level " + std::to_string(selectedLevel) + " (levels count from 0)");
        return;
    }
    StartRoutine(levelsetting(selectedLevel));
}

Routine CLManager::levelsetting(int selectedLevel) {
    if (GameObject* m = music.get()) frontend::playOneShot(m->GetComponent<AudioSource>(), buttonSound, 1.0f);
    co_await wait(kPressDelaySeconds);
    Runtime& rt = runtime();
    // Tested after the sound and the delay, so a locked level still answers the press audibly. The
    // highest unlocked level itself passes.
    if (level < selectedLevel) {
        rt.log().Log("Level locked");
        co_return;
    }
    // Both values are stored before the scene change, so they are in place when the next scene
    // starts.
    rt.settings().SetInt(levelKey, selectedLevel);
    rt.settings().SetString(keys::Scene, "MainScene");
    rt.LoadScene("Loading");
}

void CLManager::watchVideo() {
    runtime().settings().SetInt(keys::Skiplvl, 1);
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ShowRewardedAd();
}

void CLManager::onboardCr() { runtime().settings().SetInt(keys::OnBoardCr, 1); }

void CLManager::back() { runtime().LoadScene("InAppPurchase"); }

}  // namespace scope
