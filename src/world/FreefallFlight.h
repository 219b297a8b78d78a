#pragma once
// Plays the free-fall entry whose tuning a `Freefall` on the same object holds: the flier
// (`DummyPlayer`, under its `Glider`, with the `AirParticle` streaming off him) drops from
// `height` metres above the landing spot, `speeddown` metres a second down and `speedfwd`
// along the landing figure's facing, so that he comes down on the spot; at
// `heightForRealPLayerSpawn` metres above it the flier, the glider and the streaks go and the
// standing figure (`Player`) is there. The flight is a function of time since `start`: on a
// timeline player's clock when one is named, so a skip button jumps it, else game time since
// the object came on.
#include "platform/Runtime.h"

namespace scope {

class Freefall;
class TimelinePlayer;

class FreefallFlight : public Behaviour {
    SCOPE_COMPONENT(FreefallFlight, Behaviour)
public:
    Ref<Freefall> freefall;     // the one on this object if unset
    Ref<TimelinePlayer> clock;  // the cutscene's clock, if it has one
    float start = 0;            // seconds on the clock when the drop begins

    static void describe(TypeBuilder<FreefallFlight>& t);
    void OnEnable() override;
    void Update() override;

    // Seconds the drop takes from `height` to the swap height; 0 when it cannot fall.
    float flightSeconds() const;
    // Whether the standing figure has taken over from the flier.
    bool landed() const { return landed_; }

private:
    double elapsed() const;
    void place(double t);
    double enabledAt_ = 0;
    bool landed_ = false;
    bool havePose_ = false;
    Vec3 landing_, heading_;  // the standing figure's spot and flat facing, taken on the first frame
};

}  // namespace scope
