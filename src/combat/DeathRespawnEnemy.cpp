#include "combat/DeathRespawnEnemy.h"

namespace scope {
SCOPE_REGISTER(DeathRespawnEnemy);

void DeathRespawnEnemy::Start() {
    // Only a direct child counts: a camera deeper in the hierarchy belongs to something else.
    for (GameObject* c : gameObject().children())
        if (c->name == "Camera") {
            cam = c;
            break;
        }
    if (destroyCamera && cam) StartRoutine(cameraDestroyDelay());
    if (destroyBody) StartRoutine(bodyDestroyDelay());
}

Routine DeathRespawnEnemy::cameraDestroyDelay() {
    co_await wait(cameraDelay);
    if (cam) runtime().Destroy(cam.get());
}

Routine DeathRespawnEnemy::bodyDestroyDelay() {
    co_await wait(bodyDelay);
    runtime().Destroy(&gameObject());
}

}  // namespace scope
