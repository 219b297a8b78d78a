#pragma once
// A camera that homes in on (Lerp) or circles (RotateAround) the current mission's target:
// for missions 0 to 11 the target is `enemies[mission]`, for others the scene-set `Target`.
// Its first frame runs after mission control's, which reads the mission index.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

enum class CameraProperty { none = 0, Lerp = 1, RotateAround = 2 };

class CameraScript : public Behaviour {
    SCOPE_COMPONENT(CameraScript, Behaviour)
public:
    // Missions with an `enemies` entry.
    static constexpr int kFirstMission = 0, kLastMission = 11;

    // Scene-set.
    CameraProperty CamProperty = CameraProperty::none;
    Ref<GameObject> Target;
    float Speed = 0;         // Lerp: fraction of the distance per second; RotateAround: degrees per second
    float StopDistance = 0;  // metres; Lerp stops approaching within it
    std::vector<Ref<GameObject>> enemies;  // the target of each mission index

    static void describe(TypeBuilder<CameraScript>& t);
    void Start() override;
    void Update() override;
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::CameraProperty, {"none", scope::CameraProperty::none}, {"Lerp", scope::CameraProperty::Lerp},
                 {"RotateAround", scope::CameraProperty::RotateAround});
