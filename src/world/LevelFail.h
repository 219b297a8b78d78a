#pragma once
// A finish zone: a character (root tagged "Flesh") or a ship (root tagged "Ship") entering it
// fails the mission through the game manager its root's `Manager` names, once per collider
// that enters. FailGameOver fails the mission through `gm` 0.5 s of game time after the call.
#include "platform/Runtime.h"

namespace scope {

class LevelFail : public Behaviour {
    SCOPE_COMPONENT(LevelFail, Behaviour)
public:
    static constexpr double kFailDelay = 0.5;  // seconds of game time before FailGameOver acts

    Ref<GameObject> gm;  // scene-set; carries the level's LevelManager

    static void describe(TypeBuilder<LevelFail>& t);
    void OnTriggerEnter(Collider& other) override;

    void FailGameOver();

private:
    Routine failAfterDelay();
};

}  // namespace scope
