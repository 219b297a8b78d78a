/*
 * Connects the kit's signals to mission control, so that the kit can report events without calling
 * the LevelManager itself. A static initialiser subscribes the handlers, and each handler then
 * finds its LevelManager in one of three ways: through CombatLink from the object concerned,
 * through the shared LevelManager::inst, or as a component of the game manager object it was
 * given. Where no LevelManager is found, the handlers log or skip the step.
 */
#include "mission/MissionKitHooks.h"

#include "kit/KitHooks.h"
#include "kit/LookController.h"
#include "kit/Mine.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "mission/CombatLink.h"
#include "mission/level_manager.h"
#include "platform/colliders/NavAgent.h"
#include "platform/media/Animator.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {

namespace {

// The constant exists for its side effect: initialising it subscribes the handlers without any
// call from elsewhere.
const bool installed = [] {
    MissionKitHooks::install();
    return true;
}();

// A mine's failure report: 1 s after a body part entered, the failure of the level named by
// the Manager on that body part's root.
Routine failLevel(Ref<GameObject> entered) {
    // The part is held as a Ref and fetched only after the wait, because it may be destroyed
    // during that second.
    co_await wait(1.0);
    GameObject* part = entered.get();
    if (!part) co_return;  // the body part is gone (cleaned up within the second)
    if (LevelManager* lm = CombatLink::levelManagerFor(*part->root()))
        lm->GameOver();
    else
        part->runtime().log().Log("Mine: " + part->root()->name + " names no level to fail");
}

void setAnimState(NpcController& npc, int state) { npc.setAnimState(state); }

}  // namespace

namespace {
// The list is built on first use, so it is ready even when install runs during static
// initialisation.
Subscriptions& subscriptions() {
    static Subscriptions s;
    return s;
}
}  // namespace

void MissionKitHooks::install() {
    // Dropping the old subscriptions first makes a repeated install harmless; otherwise one mine
    // entry would start two failure countdowns.
    uninstall();
    subscriptions().add(KitHooks::playerDied, &MissionKitHooks::playerDied);
    subscriptions().add(KitHooks::mineEntered, &MissionKitHooks::mineEntered);
    subscriptions().add(KitHooks::lookFirstFrame, &MissionKitHooks::lookFirstFrame);
    subscriptions().add(KitHooks::npcEnabled, &MissionKitHooks::npcEnabled);
    subscriptions().add(KitHooks::npcSpeedChanged, &MissionKitHooks::npcSpeedChanged);
    subscriptions().add(KitHooks::onPause, &MissionKitHooks::onPause);
    subscriptions().add(KitHooks::onChangeSettings, &MissionKitHooks::onChangeSettings);
    subscriptions().add(KitHooks::openInfoPanel, &MissionKitHooks::openInfoPanel);
}

void MissionKitHooks::uninstall() { subscriptions().dropAll(); }

bool MissionKitHooks::startingView(int quest, Vec3& euler) {
    // The row index is the mission number. If kLevelCount grows without a new row, the added
    // mission silently gets a view of 0, 0, 0.
    static const Vec3 views[LevelManager::kLevelCount] = {
        {20.643f, 26.248f, 0},    {18.138f, 146.581f, 0}, {17.885f, -173.644f, 0}, {13.7f, 118.122f, 0},
        {31.0f, 162.0f, 0},       {0, 90, 0},             {26.689f, 88.06f, -5.055f}, {9.1f, 98.994f, 0},
        {16.62f, -41.293f, 0},    {0.72f, 84.508f, 0},    {0.73f, 98.45f, 0},      {-0.653f, 77.552f, 0},
    };
    if (quest < 0 || quest >= LevelManager::kLevelCount) return false;
    euler = views[quest];
    return true;
}

void MissionKitHooks::playerDied(PlayerController& player) {
    if (LevelManager* lm = CombatLink::levelManagerFor(player.gameObject())) {
        // The cause is set before GameOver so that it is already in place when the failure is
        // handled.
        lm->failBecause(LevelManager::FailCause::PlayerKilled);
        lm->GameOver();
    } else {
        player.runtime().log().Log("Player: " + player.gameObject().name + " names no level to fail");
    }
}

void MissionKitHooks::mineEntered(Mine& mine, GameObject& entering) {
    // Anything not tagged Flesh passes without effect. Each tagged part starts its own countdown,
    // so two parts entering lead to two GameOver calls.
    if (!entering.CompareTag("Flesh")) return;
    mine.StartRoutine(failLevel(&entering));
}

void MissionKitHooks::lookFirstFrame(LookController& look) {
    Runtime& rt = look.runtime();
    // The number is handed to the look controller even when startingView then refuses it and the
    // rotation stays as it was.
    look.questNumber = stored::quest(rt.settings());
    if (LevelManager* lm = LevelManager::inst.get()) rt.log().Log("Smoth ma Quest id" + std::to_string(lm->questId));
    Vec3 euler;
    if (!startingView(look.questNumber, euler)) return;  // the kit's own view stays
    if (look.questNumber == 0) rt.log().Log("Level 1");
    if (look.questNumber == 1) rt.log().Log("Level 2");
    look.baseRotation = Quat::euler(euler);
}

void MissionKitHooks::npcEnabled(NpcController& npc) {
    Runtime& rt = npc.runtime();
    if (rt.settings().GetInt(keys::LevelMode) != 1) return;
    LevelManager* lm = LevelManager::inst.get();
    if (!lm) return;  // no level running: nothing to choose by
    if (lm->questId == 0) {
        rt.log().Log("Anim State 3");
        setAnimState(npc, 3);
    } else {
        rt.log().Log("Anim State 0");
        setAnimState(npc, 0);
    }
}

// With a walkSpeed of 2, a speed of 3 on the navigation mesh gives state 2, a speed of 2 gives
// state 1 since the comparison is strict, and 0 gives state 0. An NPC without an agent or off the
// mesh falls to the last branch whatever its speed, so it gets state 0, or keeps its state in the
// trap mission.
void MissionKitHooks::npcSpeedChanged(NpcController& npc, float speed) {
    const NavAgent* agent = npc.agent.get();
    const bool onSurface = agent && agent->isOnNavMesh();
    if (speed > npc.walkSpeed && onSurface) {
        setAnimState(npc, 2);
    } else if (speed > 0 && onSurface) {
        setAnimState(npc, 1);
    } else if (npc.runtime().settings().GetInt(keys::Quest) != LevelManager::kTrapQuest) {
        setAnimState(npc, 0);
    }
}

void MissionKitHooks::onPause(GameObject& gameManager) {
    if (auto* lm = gameManager.GetComponent<LevelManager>()) lm->OnPause();
}

void MissionKitHooks::onChangeSettings(GameObject& gameManager) {
    if (auto* lm = gameManager.GetComponent<LevelManager>()) lm->OnChangeSettings();
}

void MissionKitHooks::openInfoPanel(GameObject& gameManager) {
    if (auto* lm = gameManager.GetComponent<LevelManager>()) lm->OpenInfoPanel();
}

}  // namespace scope
