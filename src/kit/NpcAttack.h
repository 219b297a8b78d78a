#pragma once
// An NPC's gun: fires at its controller's target at a fixed interval, hitting with a chance;
// a hit on the player goes through the player controller's damage handler. Before its first
// shot at a target it has just got in sight it takes aim for `aimTime`, with the `glint` (the
// sun on its sights) blinking: the warning a careful player ducks at or shoots first. Only a
// gun that can hurt him warns the player (KitHooks::npcAimingAtPlayer), and once it has
// warned it fires: a glimpse lost for less than `sightMemory` keeps the aim.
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
    float aimTime = 0;           // seconds of game time from getting a target in sight to the first shot
    Ref<MeshRenderer> glint;     // blinks while it takes aim, stays lit while it fires
    float glintBlink = 0.2f;     // seconds the glint is lit, then dark, while it takes aim
    float sightMemory = 0;       // seconds of game time a target lost from sight stays aimed at

    static void describe(TypeBuilder<NpcAttack>& t);

    void OnDisable() override;

    bool ready() const;
    // Holds the shooter's target in its sights this frame: starts taking aim if it was not
    // already, and says whether it has aimed long enough to fire.
    bool takeAim(NpcController& shooter);
    // The target went out of sight or reach: once it has stayed away for `sightMemory` (a car
    // or a passer-by crossing the line does not spoil the aim), the next sight needs a new aim.
    void lostSight();
    // The aim is dropped now (the shooter stops, dies or is switched off).
    void lowerAim();
    bool aiming() const { return aimStart_ >= 0; }
    // A shot at the shooter's target; true if it hit.
    bool Shoot(NpcController& shooter);
    int shotsFired() const { return shots_; }
    int hits() const { return hits_; }

private:
    Routine flashRoutine();
    void showGlint(bool lit);
    double lastShot_ = -1e9;
    double aimStart_ = -1;  // game seconds it started taking aim; -1 while it is not
    double lostAt_ = -1;    // game seconds the target went out of sight while aimed at; -1 in sight
    double lastAim_ = -1;   // game seconds of the last frame it took aim
    int shots_ = 0, hits_ = 0;
};

}  // namespace scope
