/*
 * Moves an NPC between its own controller and a run for escape, with evasion telling which of the
 * two holds it. For followWayPoint, evade starts the walker on the same object, which then does
 * the moving; for moveToPoint, Update steps the NPC itself. The walker calls stopEvading when its
 * walk ends, so control comes back here without a check each frame. Escape contacts run apart from
 * this and do not read evasion.
 */
#include "world/EvadeAI.h"

#include "kit/NpcController.h"
#include "platform/colliders/Collider.h"
#include "platform/media/Animator.h"
#include "world/MissionLink.h"
#include "world/MyWayPointManager.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(EvadeAI);

void EvadeAI::describe(TypeBuilder<EvadeAI>& t) {
    t.field("evasion", &EvadeAI::evasion)
        .field("evadeType", &EvadeAI::evadeType)
        .field("followPoint", &EvadeAI::followPoint)
        .field("speed", &EvadeAI::speed).unit("cm/frame").atLeast(0);
    t.op("evade", &EvadeAI::evade).op("stopEvading", &EvadeAI::stopEvading);
}

void EvadeAI::Start() {
    enemyAI = GetComponent<NpcController>();
    LManager = MissionLink::find(runtime());
}

NpcController* EvadeAI::controller() {
    // A binding may call evade before the first frame has fetched the controller.
    if (!enemyAI) enemyAI = GetComponent<NpcController>();
    return enemyAI.get();
}

// Tries the controller's animated model first, then the controller's own animator, and searches
// this object's children last, so an NPC without a controller can still be posed.
Animator* EvadeAI::modelAnimator() {
    NpcController* npc = controller();
    if (npc) {
        if (GameObject* model = npc->animatedModel.get())
            if (auto* a = model->GetComponentInChildren<Animator>(true)) return a;
        if (Animator* a = npc->animator.get()) return a;
    }
    return GetComponentInChildren<Animator>(true);
}

// A missing controller or animator is skipped and evasion is set all the same, so an object with
// neither still runs.
void EvadeAI::takeFromController() {
    if (NpcController* npc = controller()) npc->StopNavigation();
    if (Animator* a = modelAnimator()) a->Play("run");
    evasion = true;
}

void EvadeAI::evade() {
    if (evasion) return;
    if (evadeType == EvadeType::followWayPoint) {
        auto* walker = GetComponent<MyWayPointManager>();
        if (!walker) {
            runtime().log().Log("EvadeAI on \"" + gameObject().name +
                                "\": followWayPoint needs a MyWayPointManager on the same object");
            return;
        }
        // Must come before the walking test: it picks the target waypoint that walking() looks
        // for.
        walker->startMovingOnWayPoint();
        // A walker without a usable route stays idle; the NPC then stays with its controller
        // rather than freezing in place in the "run" state.
        if (!walker->walking()) return;
        takeFromController();
        return;
    }
    // Without a followPoint the call changes nothing and the NPC stays with its controller.
    if (followPoint) takeFromController();
}

void EvadeAI::Update() {
    if (!evasion || evadeType != EvadeType::moveToPoint) return;
    GameObject* point = followPoint.get();
    if (!point) return;
    Transform& me = transform();
    const Vec3 goal = point->transform().position();
    // Arrival only ends the stepping. evasion stays true, so the runner sets off again if the
    // point moves more than 2 m away.
    if (distance(me.position(), goal) <= kStopDistance) return;
    me.LookAt(goal);
    // speed / 100 metres per 1/60 s of game time (see MyWayPointManager).
    const float step = world::perFrameStep(runtime().time(), speed);
    me.setPosition(world::moveTowards(me.position(), goal, step));
}

// Also reached from the walker's Reset. Clearing evasion is what lets a later evade start again.
void EvadeAI::stopEvading() {
    if (Animator* a = modelAnimator()) a->Play("idle");
    if (NpcController* npc = controller()) npc->ResumeNavigation();
    evasion = false;
}

void EvadeAI::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Escaped")) return;
    if (MissionLink::reportEscape(LManager, gameObject().name)) return;
    // Touched before the first frame found the controller, or the controller was replaced.
    LManager = MissionLink::find(runtime());
    // Tries once more with the fresh reference; the flag keeps repeated contacts from logging the
    // same line again.
    if (!MissionLink::reportEscape(LManager, gameObject().name) && !reportedNoManager_) {
        reportedNoManager_ = true;
        runtime().log().Log("EvadeAI on \"" + gameObject().name +
                            "\": no LevelManager in the scene to report the escape to");
    }
}

}  // namespace scope
