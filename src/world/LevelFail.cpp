/*
 * Fails the mission in two ways: a trigger entry acts at once through the manager named on the
 * entering root, while FailGameOver waits and then uses gm. Only the trigger path logs when no
 * controller is found.
 */
#include "world/LevelFail.h"

#include "platform/colliders/Collider.h"
#include "world/MissionLink.h"

namespace scope {
SCOPE_REGISTER(LevelFail);

void LevelFail::describe(TypeBuilder<LevelFail>& t) {
    t.field("gm", &LevelFail::gm);
    t.op("FailGameOver", &LevelFail::FailGameOver);
}

void LevelFail::OnTriggerEnter(Collider& other) {
    // Tags are tested on the root, so a limb collider counts by its character's tag.
    GameObject* root = other.gameObject().root();
    if (!root->CompareTag("Flesh") && !root->CompareTag("Ship")) return;
    GameObject* manager = MissionLink::gameManagerOf(*root);
    if (!MissionLink::gameOver(MissionLink::on(manager)))
        runtime().log().Log("LevelFail on \"" + gameObject().name + "\": \"" + root->name +
                            "\" names no game manager with a LevelManager, so the mission does not fail");
}

void LevelFail::FailGameOver() { StartRoutine(failAfterDelay()); }

Routine LevelFail::failAfterDelay() {
    co_await wait(kFailDelay);
    // Read after the wait, so a gm that is empty by then ends the routine quietly.
    if (gm) MissionLink::gameOver(MissionLink::on(gm.get()));
}

}  // namespace scope
