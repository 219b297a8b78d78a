/*
 * While enabled, measures every fired shot against an ear point on the NPC. A shot heard, like an
 * outside call, goes through alarm(), which latches `alarmed` before starting react(). That
 * routine waits, then hunts and invokes the bindings.
 */
#include "world/ShotAlarm.h"

#include <algorithm>

#include "combat/CharacterDamage.h"
#include "kit/KitHooks.h"
#include "kit/NpcController.h"
#include "kit/WeaponController.h"

namespace scope {
SCOPE_REGISTER(ShotAlarm);

void ShotAlarm::describe(TypeBuilder<ShotAlarm>& t) {
    t.field("hearingRange", &ShotAlarm::hearingRange).unit("m").atLeast(0);
    t.field("huntOnAlarm", &ShotAlarm::huntOnAlarm);
    t.field("reactionTime", &ShotAlarm::reactionTime).unit("s").atLeast(0);
    t.field("onAlarmed", &ShotAlarm::onAlarmed).field("alarmed", &ShotAlarm::alarmed);
    t.op("alarm", &ShotAlarm::alarm);
}

void ShotAlarm::OnEnable() {
    hooks_.add(KitHooks::weaponFired, [this](WeaponController& w) {
        if (alarmed) return;
        const Vec3 ear = transform().position() + Vec3::up() * 1.6f;
        if (distanceToShot(ear, w.aimOrigin(), w.aimDirection(), w.range) <= hearingRange) alarm();
    });
}

void ShotAlarm::OnDisable() { hooks_.dropAll(); }

float ShotAlarm::distanceToShot(Vec3 point, Vec3 from, Vec3 dir, float range) {
    // Clamped to the path flown: for a point 20 m straight behind the muzzle `along` is 0, not
    // -20, so the distance is 20 m.
    const float along = std::clamp(dot(point - from, dir), 0.0f, std::max(range, 0.0f));
    return distance(point, from + dir * along);
}

bool ShotAlarm::alive() const {
    // An object without CharacterDamage counts as alive.
    const auto* body = GetComponent<CharacterDamage>();
    return !body || body->hitPoints > 0;
}

void ShotAlarm::alarm() {
    if (alarmed || !alive()) return;
    alarmed = true;
    StartRoutine(react());
}

Routine ShotAlarm::react() {
    if (reactionTime > 0) co_await wait(reactionTime);
    // The NPC may have died during the wait.
    if (!alive()) co_return;
    if (huntOnAlarm)
        if (auto* npc = GetComponent<NpcController>()) npc->HuntPlayer();
    invokeAll(onAlarmed, this);
}

}  // namespace scope
