#pragma once
// On the bullet camera's bullet object: its trigger capsule finds the body part it flew to,
// hands the impact to the bullet camera and applies the held shot, then removes the bullet.
#include "platform/Runtime.h"
#include "platform/colliders/RaycastHit.h"

namespace scope {

class BulletCamShot;

class BulletDestroy : public Behaviour {
    SCOPE_COMPONENT(BulletDestroy, Behaviour)
public:
    // The trigger capsule's size (metres): a thin bullet, so it touches only what it flies into.
    static constexpr float kCapsuleHeight = 0.3f;
    static constexpr float kCapsuleRadius = 0.04f;
    // How far back along the flight (metres) the impact point is looked for.
    static constexpr float kImpactRayLength = 2.0f;
    // Seconds of game time the bullet stays after the hit.
    static constexpr float kRemoveDelay = 0.1f;

    Ref<GameObject> raypoint;  // not read
    Ref<BulletCamShot> bcs;    // the scene's bullet camera, found on the first frame

    static void describe(TypeBuilder<BulletDestroy>& t) {
        t.field("raypoint", &BulletDestroy::raypoint);
    }

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    bool hitHandled() const { return !effectOnce; }

private:
    Routine destroyBullet();
    bool effectOnce = true;
    RaycastHit hit;
};

}  // namespace scope
