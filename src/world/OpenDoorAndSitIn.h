#pragma once
// The scripted car escape: when a character's body part (a collider tagged "Flesh") leaves
// this trigger volume, the car's door opens, the walking character is swapped for its seated
// copy, the door closes, the car drives off along its path with the copy inside, and 7.5 s of
// game time after the trigger the mission fails. It runs once.
#include "platform/Runtime.h"

namespace scope {

class OpenDoorAndSitIn : public Behaviour {
    SCOPE_COMPONENT(OpenDoorAndSitIn, Behaviour)
public:
    // Scene-set.
    Ref<GameObject> Car;          // Animator with "DoorOpen" / "DoorClose", PathMover with its escape path
    Ref<GameObject> PlayerAnim;   // the character walking to the car
    Ref<GameObject> DummyPlayer;  // its seated copy, carrying a moveInsideCar
    bool DoOnce = true;           // cleared when the sequence starts
    Ref<GameObject> gameManager;  // carries the level's LevelManager

    static void describe(TypeBuilder<OpenDoorAndSitIn>& t);
    void OnTriggerExit(Collider& other) override;

private:
    Routine SitInCar();
    void playOnCar(const char* state);
};

}  // namespace scope
