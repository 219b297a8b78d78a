#pragma once
// Clean-up for an object spawned at a death: its child camera goes after cameraDelay, the
// whole object after bodyDelay (seconds of game time, counted from its first frame).
#include "platform/Runtime.h"

namespace scope {

class DeathRespawnEnemy : public Behaviour {
    SCOPE_COMPONENT(DeathRespawnEnemy, Behaviour)
public:
    float cameraDelay = 1.0f;
    float bodyDelay = 1.5f;
    bool destroyBody = true;
    bool destroyCamera = true;

    static void describe(TypeBuilder<DeathRespawnEnemy>& t) {
        t.field("cameraDelay", &DeathRespawnEnemy::cameraDelay).unit("s").atLeast(0)
            .field("bodyDelay", &DeathRespawnEnemy::bodyDelay).unit("s").atLeast(0);
        t.field("destroyBody", &DeathRespawnEnemy::destroyBody);
        t.field("destroyCamera", &DeathRespawnEnemy::destroyCamera);
    }

    void Start() override;

private:
    Routine cameraDestroyDelay();
    Routine bodyDestroyDelay();
    Ref<GameObject> cam;  // the direct child named "Camera"
};

}  // namespace scope
