#pragma once
// A breakable object with hit points. When they run out it bursts into particles, plays its
// sound, turns invisible and intangible, lets go of the decals and arrows stuck in it, and
// removes itself once its particles have died out.
#include "platform/Runtime.h"

namespace scope {

class ParticleSystem;

class BreakableCoin : public Behaviour {
    SCOPE_COMPONENT(BreakableCoin, Behaviour)
public:
    // Seconds of game time between the clean-up checks after breaking.
    static constexpr float kCheckInterval = 0.1f;

    float hitPoints = 150.0f;
    float healthReward = 25.0f;  // not read
    float TimeReward = 5.0f;     // not read

    static void describe(TypeBuilder<BreakableCoin>& t) {
        t
            .field("hitPoints", &BreakableCoin::hitPoints).unit("hit points")
            .field("healthReward", &BreakableCoin::healthReward).unit("hit points");
        t.field("TimeReward", &BreakableCoin::TimeReward).unit("s");
        t.op("ApplyDamage", &BreakableCoin::ApplyDamage);
    }

    void Start() override;
    void ApplyDamage(float damage);
    bool isBroken() const { return broken; }

private:
    Routine DetectBroken();
    Ref<ParticleSystem> breakParticles;
    bool broken = false;
    Ref<GameObject> myTransform;
};

}  // namespace scope
