/*
 * Registers the component and binds its fields to the names used in the scene data; no method here
 * reads the values.
 */
#include "world/Freefall.h"

#include "platform/colliders/Rigidbody.h"
#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(Freefall);

void Freefall::describe(TypeBuilder<Freefall>& t) {
    // Each string is the key of its field, so the spelling, odd capitals included, has to stay in
    // step with the scene data.
    t.field("models", &Freefall::models)
        .field("rigidbody", &Freefall::rigidbody)
        .field("speedfwd", &Freefall::speedfwd)
        .field("speeddown", &Freefall::speeddown)
        .field("height", &Freefall::height)
        .field("heightForRealPLayerSpawn", &Freefall::heightForRealPLayerSpawn)
        .field("animator", &Freefall::animator)
        .field("Glider", &Freefall::Glider)
        .field("AirParticle", &Freefall::AirParticle)
        .field("Player", &Freefall::Player)
        .field("DummyPlayer", &Freefall::DummyPlayer)
        .field("stop1", &Freefall::stop1)
        .field("stop2", &Freefall::stop2)
        .field("flightCamera", &Freefall::flightCamera)
        .field("gameManager", &Freefall::gameManager);
}

}  // namespace scope
