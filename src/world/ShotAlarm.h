#pragma once
// An NPC that hears the player's rifle. A shot fired from within `hearingRange` metres of it,
// or whose line passes within that distance (a near miss, a hit on a neighbour), alarms it
// once: a gunman with `huntOnAlarm` turns on the player, and `onAlarmed` runs whatever the
// mission wants alarmed people to do (a runaway's evade, a car's departure, a crowd's panic).
// A timer or another NPC's death can alarm it too, through the `alarm` operation.
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class ShotAlarm : public Behaviour {
    SCOPE_COMPONENT(ShotAlarm, Behaviour)
public:
    float hearingRange = 30;        // metres from the shot's line within which it is heard
    bool huntOnAlarm = false;       // the NPC controller on this object hunts the player
    float reactionTime = 0.4f;      // game seconds from the shot to the reaction
    std::vector<Binding> onAlarmed; // called once, when the reaction comes
    bool alarmed = false;           // true from the alarm on; the NPC reacts only once

    static void describe(TypeBuilder<ShotAlarm>& t);

    void OnEnable() override;
    void OnDisable() override;

    // Alarms the NPC now (a bound timer, a bystander's death); ignored once alarmed or dead.
    void alarm();

    // Distance in metres from `point` to the shot that leaves `from` along unit `dir` and
    // reaches `range` metres.
    static float distanceToShot(Vec3 point, Vec3 from, Vec3 dir, float range);

private:
    Routine react();
    bool alive() const;

    Subscriptions hooks_;
};

}  // namespace scope
