/*
 * Forwards world events to the in-level controller and turns a missing one into an empty or false
 * result. Escapes and failures go through a reference the caller holds, so a false answer tells it
 * to look the controller up again. The mission index and the HUD calls use the shared
 * LevelManager::inst instead.
 */
#include "world/MissionLink.h"

#include "combat/Manager.h"
#include "mission/level_manager.h"

namespace scope {

Ref<LevelManager> MissionLink::find(Runtime& rt) { return rt.FindObjectOfType<LevelManager>(true); }

Ref<LevelManager> MissionLink::on(GameObject* gameManager) {
    return gameManager ? gameManager->GetComponent<LevelManager>() : nullptr;
}

GameObject* MissionLink::gameManagerOf(GameObject& root) {
    auto* holder = root.GetComponent<Manager>();
    return holder ? holder->gameManager.get() : nullptr;
}

bool MissionLink::reportEscape(const Ref<LevelManager>& manager, const std::string& npcName) {
    LevelManager* lm = manager.get();
    if (!lm) return false;
    lm->escapedTarget(npcName);
    return true;
}

bool MissionLink::gameOver(const Ref<LevelManager>& manager) {
    LevelManager* lm = manager.get();
    if (!lm) return false;
    // The world fails a mission when a target reaches where it was heading.
    lm->failBecause(LevelManager::FailCause::TargetEscaped);
    lm->GameOver();
    return true;
}

// The optional keeps mission index 0 apart from having no controller.
std::optional<int> MissionLink::currentQuest() {
    LevelManager* lm = LevelManager::inst.get();
    if (!lm) return std::nullopt;
    return lm->questId;
}

void MissionLink::viewTaken(bool taken) {
    LevelManager* lm = LevelManager::inst.get();
    if (!lm) return;
    if (taken) {
        lm->hideGUI();
        return;
    }
    // Hiding is unconditional but showing is not: a fly-in that ends before the level starts or
    // after a failure leaves the HUD off.
    const bool inPlay = lm->startLevel && !lm->failed() && !lm->menuOpen();
    if (inPlay) lm->showGUI();
}

}  // namespace scope
