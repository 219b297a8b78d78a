#pragma once
// A mine on a trigger volume. Its own rule: the first collider with a rigid body to enter sets
// it off once (effect, sound, and a blast that pushes rigid bodies, hurts the player within
// range and hands every collider it catches to KitHooks::blastHit). Then, for every entering
// collider, whatever the rule decided, KitHooks::mineEntered runs with that collider's object.
#include "platform/Runtime.h"

namespace scope {

class Mine : public Behaviour {
    SCOPE_COMPONENT(Mine, Behaviour)
public:
    bool armed = true;
    float blastRadius = 4;     // metres
    float blastDamage = 150;   // at the centre; falls off linearly to 0 at the radius
    float blastForce = 12;     // impulse at the centre, newton-seconds
    bool hideOnExplode = true; // switch off its renderers when it goes off
    PrefabRef explosionEffect; // spawned at the mine
    AudioClipRef explosionSound;

    static void describe(TypeBuilder<Mine>& t);
    void OnTriggerEnter(Collider& other) override;

    // Sets it off now (once).
    void Explode();
    bool exploded() const { return exploded_; }
    int entries() const { return entries_; }

private:
    bool exploded_ = false;
    int entries_ = 0;
};

}  // namespace scope
