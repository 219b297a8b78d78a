/*
 * Runs a timed sequence as one routine, started by the first tagged collider to leave the trigger.
 * Counted from that moment, the door opens at 0 s, the characters are swapped at 0.5 s, the door
 * closes at 1.5 s, the car leaves at 2.5 s and the mission fails at 7.5 s.
 */
#include "world/OpenDoorAndSitIn.h"

#include "kit/PathMover.h"
#include "platform/colliders/Collider.h"
#include "platform/media/Animator.h"
#include "world/MissionLink.h"
#include "world/moveInsideCar.h"

namespace scope {
SCOPE_REGISTER(OpenDoorAndSitIn);

void OpenDoorAndSitIn::describe(TypeBuilder<OpenDoorAndSitIn>& t) {
    t.field("Car", &OpenDoorAndSitIn::Car)
        .field("PlayerAnim", &OpenDoorAndSitIn::PlayerAnim)
        .field("DummyPlayer", &OpenDoorAndSitIn::DummyPlayer)
        .field("DoOnce", &OpenDoorAndSitIn::DoOnce)
        .field("gameManager", &OpenDoorAndSitIn::gameManager);
}

void OpenDoorAndSitIn::OnTriggerExit(Collider& other) {
    if (!DoOnce || !other.gameObject().CompareTag("Flesh")) return;
    // Cleared before the routine starts, so further body parts leaving the volume cannot start a
    // second run.
    DoOnce = false;
    StartRoutine(SitInCar());
}

void OpenDoorAndSitIn::playOnCar(const char* state) {
    if (GameObject* car = Car.get())
        if (auto* animator = car->GetComponentInChildren<Animator>(true)) animator->Play(state);
}

Routine OpenDoorAndSitIn::SitInCar() {
    playOnCar("DoorOpen");
    co_await wait(0.5);

    GameObject* walking = PlayerAnim.get();
    if (GameObject* seated = DummyPlayer.get()) {
        if (walking) {
            // The copy takes over the walker's pose before the two are swapped, so the change
            // happens on the spot.
            seated->transform().setPosition(walking->transform().position());
            seated->transform().setRotation(walking->transform().rotation());
        }
    }
    if (walking) walking->SetActive(false);
    if (GameObject* seated = DummyPlayer.get()) seated->SetActive(true);
    co_await wait(1.0);

    playOnCar("DoorClose");
    co_await wait(1.0);

    // References are fetched again after a wait, since objects can disappear while the routine is
    // suspended.
    GameObject* car = Car.get();
    if (GameObject* seated = DummyPlayer.get()) {
        // Parented before the mover starts, so that the car carries the copy along.
        if (car) seated->transform().SetParent(&car->transform(), true);
        if (auto* pin = seated->GetComponent<moveInsideCar>()) pin->setEnabled(false);
    }
    if (car)
        if (auto* mover = car->GetComponent<PathMover>()) mover->StartMoving();
    co_await wait(5.0);

    if (!MissionLink::gameOver(MissionLink::on(gameManager.get())))
        runtime().log().Log("OpenDoorAndSitIn on \"" + gameObject().name +
                            "\": gameManager carries no LevelManager, so the mission does not fail");
}

}  // namespace scope
