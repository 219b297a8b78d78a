/*
 * Picks a target once at start from the mission index, then moves this object relative to it every
 * frame. Start may replace the scene-set Target with the mission's own entry, and Update reads
 * whatever Target then holds. CamProperty decides whether a frame circles the target, closes in on
 * it or leaves the object alone.
 */
#include "world/CameraScript.h"

#include <algorithm>

#include "world/MissionLink.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(CameraScript);

void CameraScript::describe(TypeBuilder<CameraScript>& t) {
    // After mission control (order 0), whose first frame reads the mission index.
    t.order(10);
    t.field("CamProperty", &CameraScript::CamProperty)
        .field("Target", &CameraScript::Target)
        .field("Speed", &CameraScript::Speed).unit("1/s or degrees/s").atLeast(0)
        .field("StopDistance", &CameraScript::StopDistance).unit("m").atLeast(0)
        .field("enemies", &CameraScript::enemies);
}

void CameraScript::Start() {
    const std::optional<int> quest = MissionLink::currentQuest();
    // With no current mission, or one outside 0 to 11, the scene-set Target stays without a log
    // line.
    if (!quest || *quest < kFirstMission || *quest > kLastMission) return;
    const size_t q = static_cast<size_t>(*quest);
    // The list may be shorter than the mission range or have an empty slot; both keep the old
    // Target.
    if (q < enemies.size() && enemies[q]) {
        Target = enemies[q];
    } else {
        runtime().log().Log("CameraScript on \"" + gameObject().name + "\": no enemies entry for mission " +
                            std::to_string(*quest) + ", keeping its Target");
    }
}

void CameraScript::Update() {
    GameObject* target = Target.get();
    if (!target) return;
    Transform& me = transform();
    const Vec3 goal = target->transform().position();
    const float dt = runtime().time().deltaTime;
    switch (CamProperty) {
        case CameraProperty::RotateAround:
            world::rotateAround(me, goal, Vec3::up(), Speed * dt);
            break;
        case CameraProperty::Lerp:
            // The step is a share of the remaining distance, so the approach slows as it nears:
            // Speed 2 at 0.02 s covers 4% per frame. The cap at 1 keeps a long frame from
            // overshooting the goal.
            if (distance(me.position(), goal) > StopDistance)
                me.setPosition(lerp(me.position(), goal, std::min(1.0f, Speed * dt)));
            break;
        case CameraProperty::none:
            break;
    }
}

}  // namespace scope
