#pragma once
// A test and scenario aid: while enabled in a scene it writes "Shot hit <object name>" to the
// debug log for every hit of the player's weapon, before the game's own subscribers to
// KitHooks::shotHit see the hit.
#include <cstdint>
#include <string>

#include "kit/ShotHit.h"
#include "platform/Runtime.h"

namespace scope {

class ShotLogger : public Behaviour {
    SCOPE_COMPONENT(ShotLogger, Behaviour)
public:
    std::string prefix = "Shot hit ";

    static void describe(TypeBuilder<ShotLogger>& t);
    void OnEnable() override;
    void OnDestroy() override;

private:
    uint64_t subscription_ = 0;
};

}  // namespace scope
