#pragma once
// An NPC's gun: fires at its controller's target at a fixed interval, hitting with a chance;
// a hit on the player goes through the player controller's damage handler.
#include "platform/Runtime.h"

namespace scope {

class MeshRenderer;
class NpcController;

class NpcAttack : public Behaviour {
    SCOPE_COMPONENT(NpcAttack, Behaviour)
public:
    float damage = 10;           // per hit
    float range = 60;            // metres within which it shoots
    float hitChance = 0.35f;     // probability of a hit, 0..1
    float fireInterval = 1.2f;   // seconds of game time between shots
    float flashTime = 0.05f;     // seconds the muzzle flash shows
    Ref<MeshRenderer> muzzleFlash;
    AudioClipRef fireSound;
    Ref<GameObject> muzzle;      // where shots leave; the NPC's eyes if unset

    static void describe(TypeBuilder<NpcAttack>& t);

    bool ready() const;
    // A shot at the shooter's target; true if it hit.
    bool Shoot(NpcController& shooter);
    int shotsFired() const { return shots_; }
    int hits() const { return hits_; }

private:
    Routine flashRoutine();
    double lastShot_ = -1e9;
    int shots_ = 0, hits_ = 0;
};

}  // namespace scope
