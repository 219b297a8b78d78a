/*
 * Exposes the free-fall values as named fields with units and lower limits, and runs nothing
 * itself. FreefallFlight reads the speeds, heights and figures from here on every frame, so a
 * speed or height changed during the drop shifts the flier at once.
 */
#include "world/Freefall.h"

#include "platform/colliders/Rigidbody.h"
#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(Freefall);

// The limit on speeddown admits 0, which FreefallFlight treats as a drop of zero length.
void Freefall::describe(TypeBuilder<Freefall>& t) {
    t.field("models", &Freefall::models)
        .field("rigidbody", &Freefall::rigidbody)
        .field("speedfwd", &Freefall::speedfwd).unit("m/s").atLeast(0)
        .field("speeddown", &Freefall::speeddown).unit("m/s").atLeast(0)
        .field("height", &Freefall::height).unit("m").atLeast(0)
        .field("heightForRealPLayerSpawn", &Freefall::heightForRealPLayerSpawn).unit("m").atLeast(0)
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
