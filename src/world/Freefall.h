#pragma once
// Tuning values of the free-fall sequence, held for the scene; it does nothing at run time.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class Animator;
class Rigidbody;

class Freefall : public Behaviour {
    SCOPE_COMPONENT(Freefall, Behaviour)
public:
    std::vector<Ref<GameObject>> models;
    Ref<Rigidbody> rigidbody;
    float speedfwd = 5;
    float speeddown = 5;
    int height = 10;
    float heightForRealPLayerSpawn = 1;
    Ref<Animator> animator;
    Ref<GameObject> Glider;
    Ref<GameObject> AirParticle;
    Ref<GameObject> Player;
    Ref<GameObject> DummyPlayer;
    bool stop1 = true;
    bool stop2 = true;
    Ref<GameObject> flightCamera;
    Ref<GameObject> gameManager;

    static void describe(TypeBuilder<Freefall>& t);
};

}  // namespace scope
