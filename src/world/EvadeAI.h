#pragma once
// A target that runs away: straight towards `followPoint`, or along the route of the
// MyWayPointManager on the same object. While it runs it is taken from its NPC controller
// (navigation stopped, "run" played on the animated model); `stopEvading` gives it back.
// Touching a trigger volume tagged "Escaped" reports its scene-object name to mission
// control, evading or not, at every such contact.
#include "platform/Runtime.h"

namespace scope {

class LevelManager;
class NpcController;
class Animator;

class EvadeAI : public Behaviour {
    SCOPE_COMPONENT(EvadeAI, Behaviour)
public:
    enum class EvadeType { moveToPoint = 0, followWayPoint = 1 };

    bool evasion = false;  // running away
    // Scene-set.
    EvadeType evadeType = EvadeType::moveToPoint;
    Ref<GameObject> followPoint;  // destination of moveToPoint
    float speed = 0;              // moveToPoint: hundredths of a metre per frame at time scale 1
    // Found on the first frame.
    Ref<LevelManager> LManager;
    Ref<NpcController> enemyAI;

    // Distance (metres) from followPoint within which a moveToPoint runner stands still.
    static constexpr float kStopDistance = 2.0f;

    static void describe(TypeBuilder<EvadeAI>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // Starts running away; ignored while already evading.
    void evade();
    // Gives the NPC back to its controller in the "idle" state.
    void stopEvading();

private:
    NpcController* controller();
    Animator* modelAnimator();
    void takeFromController();
    bool reportedNoManager_ = false;
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::EvadeAI::EvadeType, {"moveToPoint", scope::EvadeAI::EvadeType::moveToPoint},
                 {"followWayPoint", scope::EvadeAI::EvadeType::followWayPoint});
