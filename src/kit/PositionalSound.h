#pragma once
// Plays a clip once at a world position, independent of any object (impacts, death cries).
#include "platform/Runtime.h"

namespace scope {

class PositionalSound {
public:
    // spatialBlend 0 is heard flat (2D), above 0 attenuated with distance between
    // minDistance and maxDistance (metres). An empty clip plays nothing.
    static void Play(Runtime& rt, const AudioClipRef& clip, Vec3 position, float volume = 1,
                     float spatialBlend = 1, float pitch = 1, float minDistance = 1, float maxDistance = 500);
};

}  // namespace scope
