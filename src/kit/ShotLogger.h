#pragma once
// A test and scenario aid: while enabled in a scene it writes "Shot hit <object name>" to the
// debug log for every hit of the player's weapon, then passes the hit on to whatever the game
// put in KitHooks::shotHit.
#include <functional>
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

private:
    bool installed_ = false;
};

}  // namespace scope
