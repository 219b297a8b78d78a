#pragma once
// The sound of a shot striking, by what it strikes: every impact the player is shown
// (KitHooks::impact: a plain shot's hit, the bullet camera's arrival) plays its surface's clip
// where it struck. A surface without a clip is silent.
#include <cstdint>

#include "kit/Impact.h"
#include "platform/Runtime.h"

namespace scope {

class ImpactSounds : public Behaviour {
    SCOPE_COMPONENT(ImpactSounds, Behaviour)
public:
    AudioClipRef concrete, glass, metal, wood, ground, body;
    float volume = 1;   // 0..1
    float range = 400;  // metres at which an impact falls silent

    static void describe(TypeBuilder<ImpactSounds>& t);
    void OnEnable() override;
    void OnDisable() override;

    // The clip for a surface (Auto is taken as concrete, as the game resolves it).
    const AudioClipRef& clipFor(SurfaceKind surface) const;

private:
    void struck(const Impact& impact);
    uint64_t subscription_ = 0;
};

}  // namespace scope
