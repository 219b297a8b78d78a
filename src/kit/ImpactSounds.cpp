/*
 * Plays a positioned sound for each impact announced through KitHooks::impact. The component
 * listens only between OnEnable and OnDisable, with the subscription id marking whether it is
 * connected. Each impact goes to struck, which picks the clip by surface and plays it at the point
 * of impact.
 */
#include "kit/ImpactSounds.h"

#include <algorithm>

#include "kit/KitHooks.h"

namespace scope {
SCOPE_REGISTER(ImpactSounds);

void ImpactSounds::describe(TypeBuilder<ImpactSounds>& t) {
    t.field("concrete", &ImpactSounds::concrete).field("glass", &ImpactSounds::glass);
    t.field("metal", &ImpactSounds::metal).field("wood", &ImpactSounds::wood);
    t.field("ground", &ImpactSounds::ground).field("body", &ImpactSounds::body);
    t.field("volume", &ImpactSounds::volume).range(0, 1).field("range", &ImpactSounds::range).unit("m").atLeast(0);
}

void ImpactSounds::OnEnable() {
    // A second connection would play every impact twice.
    if (subscription_) return;
    // The callback holds a Ref instead of a bare this, so it can check that the component still
    // exists before using it.
    Ref<ImpactSounds> self(this);
    subscription_ = KitHooks::impact.connect([self](const Impact& impact) {
        if (ImpactSounds* s = self.get()) s->struck(impact);
    });
}

void ImpactSounds::OnDisable() {
    if (subscription_) KitHooks::impact.disconnect(subscription_);
    // Zero means not connected, which lets the next OnEnable subscribe again.
    subscription_ = 0;
}

const AudioClipRef& ImpactSounds::clipFor(SurfaceKind surface) const {
    switch (surface) {
        case SurfaceKind::Glass: return glass;
        case SurfaceKind::Metal: return metal;
        case SurfaceKind::Wood: return wood;
        case SurfaceKind::Ground: return ground;
        case SurfaceKind::Body: return body;
        case SurfaceKind::Auto:
        case SurfaceKind::Concrete: break;
    }
    // Auto, Concrete and any value without a case of its own end up here.
    return concrete;
}

void ImpactSounds::struck(const Impact& impact) {
    const AudioClipRef& clip = clipFor(impact.surface);
    if (clip.empty()) return;
    runtime().audio().play({clip.name, std::clamp(volume, 0.0f, 1.0f), 1, true, impact.point, 0,
                            impact.object ? impact.object->name : std::string(), SoundPriority::Effect, range});
}

}  // namespace scope
