#include "kit/PositionalSound.h"

#include <algorithm>

namespace scope {

void PositionalSound::Play(Runtime& rt, const AudioClipRef& clip, Vec3 position, float volume, float spatialBlend,
                           float pitch, float minDistance, float maxDistance) {
    if (clip.empty()) return;
    (void)minDistance;  // the output keeps full volume within its own near radius
    rt.audio().play({clip.name, std::clamp(volume, 0.0f, 1.0f), pitch, spatialBlend > 0, position, 0, {},
                     SoundPriority::Effect, std::max(0.0f, maxDistance)});
}

}  // namespace scope
