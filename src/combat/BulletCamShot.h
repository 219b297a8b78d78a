#pragma once
// The bullet camera, on the game manager object: a special-attack shot from afar becomes a
// slow-motion flight of a bullet object from attackPoint to the body part. The target NPC is
// frozen and the HUD hidden; within 5 m of the target the game slows to 2 % speed. The bullet
// (BulletDestroy) detects the hit and calls ApplyHitEffects and the body part's KillSHOT.
#include "platform/Runtime.h"

namespace scope {

class NpcController;
struct RaycastHit;

class BulletCamShot : public Behaviour {
    SCOPE_COMPONENT(BulletCamShot, Behaviour)
public:
    // Distance to the target (metres) at which the flight goes into slow motion, and the
    // time scale it uses.
    static constexpr float kSlowDistance = 5.0f;
    static constexpr float kSlowTimeScale = 0.02f;
    // Degrees per second of game time the bullet mesh spins about its flight axis.
    static constexpr float kSpinSpeed = 1800.0f;
    static constexpr double kDuckAfterFlight = 1.5;  // real seconds the music stays down after the flight

    Ref<GameObject> attackPoint;  // where the bullet object is spawned, with its rotation
    PrefabRef bullet;             // template of the bullet object
    float speed = 5.0f;           // metres per second of game time
    Ref<GameObject> bulletMesh;   // first mesh renderer's object of the bullet; set by startBulletCam
    PrefabRef BloodyHoleDecal;
    AudioClipRef hitSound;        // played on the bullet object
    AudioClipRef hurtSound;       // played 0.01 s after the impact on this object
    AudioClipRef Explosion_Sound;
    PrefabRef bloodSplatterParticle;
    Ref<GameObject> Flame;        // fire of the explosion variant (story level 3)
    Ref<GameObject> Explosion;

    static void describe(TypeBuilder<BulletCamShot>& t);

    void Update() override;

    // Starts a flight to `target` (a body part) of the NPC `AIComponent`.
    void startBulletCam(Transform* target, NpcController* AIComponent);
    // Impact effects at the bullet's hit: blood and a bullet hole, or the explosion.
    void ApplyHitEffects(const RaycastHit& hit, GameObject* target);
    // The bullet has struck: the flight is over, nothing slows the game down any more.
    void endFlight() { moving = false; }

    bool flying() const { return moving; }
    // The last flight's hit was the explosion variant's blast.
    bool blewUp() const { return blast_; }
    GameObject* bulletObject() const { return bulletObj.get(); }
    GameObject* flightTarget() const { return target.get(); }

private:
    void stopMotionOfTarget(NpcController* AIComponent);
    Routine delayHurtSound();

    Ref<GameObject> bulletObj;
    bool moving = false, blast_ = false;
    Ref<GameObject> target;
};

}  // namespace scope
