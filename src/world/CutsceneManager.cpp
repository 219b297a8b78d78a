/*
 * Flies a view towards a mission's actor for a set time, holds it still, then switches its own
 * object off. StartCutscene places the object and starts the routine, whose `started` flag lets
 * Update steer and move it. MissionLink is told the view is taken for as long as the object is
 * enabled.
 */
#include "world/CutsceneManager.h"

#include "world/MissionLink.h"

namespace scope {
SCOPE_REGISTER(CutsceneManager);

void CutsceneManager::describe(TypeBuilder<CutsceneManager>& t) {
    t.field("started", &CutsceneManager::started)
        .field("questNo", &CutsceneManager::questNo).atLeast(0)
        .field("speed", &CutsceneManager::speed).unit("m/s").atLeast(0)
        .field("scene", &CutsceneManager::scene);
    t.op("StartCutscene", &CutsceneManager::StartCutscene);
}

void CutsceneManager::OnEnable() { MissionLink::viewTaken(true); }
void CutsceneManager::OnDisable() { MissionLink::viewTaken(false); }

void CutsceneManager::StartCutscene(int quest, float time) {
    // Checked before anything changes, so a bad mission index leaves the object as it was.
    if (quest < 0 || static_cast<size_t>(quest) >= scene.size() || !scene[static_cast<size_t>(quest)].initialPoint) {
        runtime().log().Log("CutsceneManager on \"" + gameObject().name + "\": no scene entry with an initialPoint for mission " +
                            std::to_string(quest) + " (" + std::to_string(scene.size()) + " entries)");
        return;
    }
    // An earlier run ends by switching this object off, so it comes on before the routine starts.
    gameObject().SetActive(true);
    questNo = quest;
    transform().setPosition(scene[static_cast<size_t>(quest)].initialPoint->transform().position());
    StartRoutine(startScene(time));
}

Routine CutsceneManager::startScene(float time) {
    started = true;
    const double flight = time - kFlightShortfall;
    // A fly-in of 0.5 s or less does not fly at all.
    if (flight > 0) co_await wait(flight);
    // Clearing the flag stops Update's motion, and the view rests where the flight ended during
    // the hold.
    started = false;
    co_await wait(kHoldSeconds);
    gameObject().SetActive(false);
}

void CutsceneManager::Update() {
    if (!started || questNo < 0 || static_cast<size_t>(questNo) >= scene.size()) return;
    GameObject* actor = scene[static_cast<size_t>(questNo)].actor.get();
    // Turned before moving, so the step follows the new heading; without an actor it keeps its
    // present one.
    if (actor) transform().LookAt(actor->transform().position());
    transform().Translate(transform().forward() * (speed * runtime().time().deltaTime));
}

}  // namespace scope
