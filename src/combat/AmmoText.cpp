/*
 * Turns the weapon's counts into label text and starts the delayed failure report. Enabling looks
 * up the label and the input state and resets the remembered counts; each update compares them
 * with the current ones, so text and the empty check run only on a change.
 */
#include "combat/AmmoText.h"

#include <string>

#include "kit/InputState.h"
#include "mission/level_manager.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(AmmoText);

void AmmoText::describe(TypeBuilder<AmmoText>& t) {
    t.field("ammoGui", &AmmoText::ammoGui).unit("bullets").atLeast(0)
        .field("ammoGui2", &AmmoText::ammoGui2).unit("bullets").atLeast(0);
    t.field("showMags", &AmmoText::showMags).field("textColor", &AmmoText::textColor);
    t.field("ammoText", &AmmoText::ammoText).field("levelManager", &AmmoText::levelManager);
}

void AmmoText::OnEnable() {
    uiTextComponent = GetComponent<Text>();
    inputComponent = runtime().FindObjectOfType<InputState>();
    oldAmmo = oldAmmo2 = -512;
}

void AmmoText::Update() {
    if (ammoGui != oldAmmo || ammoGui2 != oldAmmo2) {
        Text* label = uiTextComponent.get();
        if (showMags) {
            if (label) label->text = std::to_string(ammoGui) + " / " + std::to_string(ammoGui2);
            // Remembers that the magazine once held a bullet, so a weapon that starts at 0 / 0
            // does not fail the mission. Going from 1 / 0 to 0 / 0 does, if fire is held in that
            // frame.
            if (ammoGui >= 1) checkAmmo = true;
            InputState* in = inputComponent.get();
            // Both counts just ran out while firing: the last bullet is gone.
            if (checkAmmo && ammoGui == 0 && ammoGui2 == 0 && in && in->fireHold) StartRoutine(Fail());
        } else if (label) {
            label->text = "Ammo : " + std::to_string(ammoGui2);
        }
    }
    oldAmmo = ammoGui;
    oldAmmo2 = ammoGui2;
    bulletCam = nullptr;
}

Routine AmmoText::Fail() {
    co_await wait(kFailDelay);
    if (LevelManager* lm = levelManager.get()) lm->outOfAmmo();
    else runtime().log().Log("AmmoText: out of ammunition, but levelManager is not set: the mission cannot be failed");
}

}  // namespace scope
