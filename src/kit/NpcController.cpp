/*
 * Drives one NPC frame by frame: Update notes whether the player is behind it, decides whether to
 * turn on him, then runs either hunt or patrol. Both end in moveTo or in standing still, and
 * SetSpeed passes the resulting speed to the agent, the animator and the game's hook. The two
 * modes share target and targetController, where a null targetController means the target is the
 * player. Between StopNavigation and ResumeNavigation, Update does nothing, so another mover can
 * own the transform.
 */
#include "kit/NpcController.h"

#include <algorithm>

#include "kit/KitHooks.h"
#include "kit/NpcAttack.h"
#include "kit/NpcRegistry.h"
#include "kit/NpcSpawner.h"
#include "kit/PlayerController.h"
#include "kit/PlayerWalker.h"
#include "kit/PlayerWeapons.h"
#include "platform/colliders/CapsuleCollider.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/NavAgent.h"
#include "platform/colliders/Physics.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(NpcController);

namespace {

// Climbs the parent chain from o, which itself counts as within root. A null o gives false.
bool within(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Height is left out, so a waypoint placed above or below the NPC's feet can still be reached: (0,
// 0, 0) to (3, 2, 4) measures 5.
float flatDistance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    d.y = 0;
    return d.length();
}

// Metres a re-planned destination may drift before the agent is given a new path.
constexpr float kRepathDistance = 0.5f;
// Metres from a waypoint (flat) that count as arrived.
constexpr float kArriveDistance = 0.6f;

}  // namespace

void NpcController::describe(TypeBuilder<NpcController>& t) {
    t.field("characterDamage", &NpcController::characterDamage).field("animator", &NpcController::animator);
    t.field("animatedModel", &NpcController::animatedModel).field("agent", &NpcController::agent);
    t.field("target", &NpcController::target).field("targetController", &NpcController::targetController);
    t.field("targetEyeHeight", &NpcController::targetEyeHeight).unit("m").atLeast(0)
        .field("eyeHeight", &NpcController::eyeHeight).unit("m").atLeast(0);
    t.field("faction", &NpcController::faction).field("damaged", &NpcController::damaged);
    t.field("huntPlayer", &NpcController::huntPlayer).field("ignoreFriendlyFire", &NpcController::ignoreFriendlyFire);
    t.field("playerAttacked", &NpcController::playerAttacked).field("playerIsBehind", &NpcController::playerIsBehind);
    t
        .field("lastAttackedTime", &NpcController::lastAttackedTime).unit("s")
        .field("voice", &NpcController::voice);
    t.field("colliders", &NpcController::colliders).field("playerObject", &NpcController::playerObject);
    t.field("playerWalker", &NpcController::playerWalker).field("playerWeapons", &NpcController::playerWeapons);
    t.field("walkSpeed", &NpcController::walkSpeed).unit("m/s").atLeast(0)
        .field("runSpeed", &NpcController::runSpeed).unit("m/s").atLeast(0);
    t.field("walkAnimSpeed", &NpcController::walkAnimSpeed).atLeast(0)
        .field("runAnimSpeed", &NpcController::runAnimSpeed).atLeast(0);
    t.field("walkOnPatrol", &NpcController::walkOnPatrol).field("waypoints", &NpcController::waypoints);
    t.field("waypointPause", &NpcController::waypointPause).unit("s").atLeast(0)
        .field("idleDelay", &NpcController::idleDelay).unit("s").atLeast(0);
    t.field("sightRange", &NpcController::sightRange).unit("m").atLeast(0)
        .field("spawned", &NpcController::spawned);
    t.field("registry", &NpcController::registry).field("spawner", &NpcController::spawner);
    t.field("attack", &NpcController::attack);
    t.op("StopNavigation", &NpcController::StopNavigation).op("ResumeNavigation", &NpcController::ResumeNavigation);
    t.op("SetSpeed", &NpcController::SetSpeed).op("HuntPlayer", &NpcController::HuntPlayer);
}

// Fills only the references left unset, so assigned ones win. The model is asked for its animator
// first; only then is a missing model taken from whichever animator was found.
void NpcController::Awake() {
    if (!agent) agent = GetComponent<NavAgent>();
    if (!animator) {
        if (GameObject* m = animatedModel.get()) animator = m->GetComponentInChildren<Animator>(true);
        if (!animator) animator = GetComponentInChildren<Animator>(true);
    }
    if (!animatedModel && animator) animatedModel = &animator->gameObject();
    if (!attack) attack = GetComponentInChildren<NpcAttack>(true);
    if (colliders.empty()) {
        std::vector<Collider*> found;
        gameObject().GetComponentsInChildren(found, true);
        colliders.assign(found.begin(), found.end());
    }
    Runtime& rt = runtime();
    if (!playerObject) playerObject = rt.FindWithTag("Player");
    if (!playerWalker) playerWalker = rt.FindObjectOfType<PlayerWalker>(true);
    if (!playerWeapons) playerWeapons = rt.FindObjectOfType<PlayerWeapons>(true);
    if (!registry) registry = NpcRegistry::find(rt);
}

void NpcController::OnEnable() {
    // Registered before npcEnabled goes out, so its listeners already find this NPC in the
    // registry.
    if (NpcRegistry* r = registry.get()) r->Register(this);
    speed_ = -1;  // the next speed is reported whatever it is
    KitHooks::npcEnabled.emit(*this);
}

// Asked before the agent is stopped, restarted or given a path; an agent that is missing, disabled
// or off the mesh gets no such calls.
bool NpcController::agentUsable() const {
    NavAgent* a = agent.get();
    return a && a->isActiveAndEnabled() && a->isOnNavMesh();
}

// Goes from the most direct link to the widest: the weapons' own controller, then the player
// object's parents and children, then a search of the whole scene. hunt asks on each frame it has
// a non-NPC target, so the early answers spare it that search. The result can be null.
PlayerController* NpcController::playerController() const {
    if (PlayerWeapons* w = playerWeapons.get())
        if (PlayerController* p = w->playerController()) return p;
    if (GameObject* o = playerObject.get()) {
        if (auto* p = o->GetComponentInParent<PlayerController>()) return p;
        if (auto* p = o->GetComponentInChildren<PlayerController>(true)) return p;
    }
    return runtime().FindObjectOfType<PlayerController>(true);
}

CapsuleCollider* NpcController::playerCapsule() const {
    PlayerWalker* w = playerWalker.get();
    return w ? w->capsuleCollider() : nullptr;
}

Vec3 NpcController::eyePosition() const { return transform().position() + Vec3::up() * eyeHeight; }

// Without a target this is the NPC's own eye position, never an undefined point.
Vec3 NpcController::aimPoint() const {
    GameObject* t = target.get();
    return t ? t->transform().position() + Vec3::up() * targetEyeHeight : eyePosition();
}

// Casts a ray from the eyes to the aim point and lets the nearest hit outside the NPC's own body
// decide: part of the target means seen, anything else means blocked.
bool NpcController::canSeeTarget() const {
    GameObject* tgt = target.get();
    if (!tgt) return false;
    Vec3 from = eyePosition(), to = aimPoint();
    Vec3 d = to - from;
    float len = d.length();
    // The eyes are practically at the aim point; dividing by this length below would give no
    // usable direction.
    if (len < 1e-3f) return true;
    auto hits = Physics::RaycastAll(runtime(), from, d / len, len);
    // The loop returns at the first foreign hit, so the hits must run from near to far; otherwise
    // a wall behind the target could count as standing in front of it.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    bool targetIsPlayer = !targetController;
    for (const RaycastHit& h : hits) {
        GameObject* o = h.gameObject;
        if (!o || within(o, &gameObject())) continue;  // its own body parts
        if (within(o, tgt)) return true;
        // The player's body need not lie below the target object, so a hit under a PlayerWalker
        // counts as him too.
        if (targetIsPlayer && o->GetComponentInParent<PlayerWalker>()) return true;
        if (NpcController* tc = targetController.get(); tc && within(o, &tc->gameObject())) return true;
        return false;  // something else stands in between
    }
    // Nothing foreign was hit on the way to the aim point, so the line is clear even if no
    // collider sits there.
    return true;
}

void NpcController::HuntPlayer() {
    if (GameObject* p = playerObject.get()) target = p;
    targetController = nullptr;
    if (PlayerWalker* w = playerWalker.get()) targetEyeHeight = 0.25f * w->height();
    huntPlayer = true;
}

void NpcController::Update() {
    if (navStopped_) return;
    if (GameObject* p = playerObject.get()) {
        Vec3 to = p->transform().position() - transform().position();
        // A negative dot product means he is more than 90 degrees off the facing direction;
        // exactly sideways is not behind.
        playerIsBehind = dot(transform().forward(), to) < 0;
    }
    if (!huntPlayer) {
        // Being hurt or attacked starts the hunt for every faction. The target is left as set, and
        // hunt picks the player only if there is none.
        if (damaged || playerAttacked) {
            huntPlayer = true;
        } else if (faction == kHostileFaction && playerObject &&
                   distance(playerObject->transform().position(), transform().position()) <= sightRange) {
            // canSeeTarget reads the members, so the player is put in as target for the test and
            // the old pair is restored if he is hidden.
            Ref<GameObject> before = target;
            Ref<NpcController> beforeController = targetController;
            target = playerObject;
            targetController = nullptr;
            if (canSeeTarget()) {
                HuntPlayer();
            } else {
                target = before;
                targetController = beforeController;
            }
        }
    }
    if (huntPlayer) hunt();
    else patrol();
}

// One frame of the hunt: stand down if the target is gone, stand and shoot if it is in range and
// in sight, otherwise run towards it.
void NpcController::hunt() {
    NpcController* tc = targetController.get();
    if (!target && !tc) {
        // Turned on without a named target: the player.
        if (GameObject* p = playerObject.get()) {
            target = p;
            if (PlayerWalker* w = playerWalker.get()) targetEyeHeight = 0.25f * w->height();
        }
    }
    GameObject* tgt = target.get();
    bool targetGone = !tgt || (tc && !tc->isActiveAndEnabled());
    // Looked up only when the target is not an NPC, so a dead player does not end a fight between
    // NPCs.
    PlayerController* pc = tc ? nullptr : playerController();
    NpcAttack* a = attack.get();
    if (targetGone || (pc && pc->dead())) {
        // Nothing left to shoot at: stand where it is.
        if (a) a->lowerAim();
        if (agentUsable()) agent->setStopped(true);
        SetSpeed(0);
        return;
    }
    float dist = distance(tgt->transform().position(), transform().position());
    // The ray casts come last, so they are skipped while the target is out of range.
    if (a && a->isActiveAndEnabled() && dist <= a->range && canSeeTarget()) {
        if (agentUsable()) agent->setStopped(true);
        SetSpeed(0);
        faceTowards(tgt->transform().position());
        // takeAim runs on each frame of sight because it also starts and times the aim; a shot
        // needs both a finished aim and an elapsed fire interval.
        if (a->takeAim(*this) && a->ready()) a->Shoot(*this);
        return;
    }
    // Unlike lowerAim above, this lets the aim outlast a short loss of sight while the NPC is
    // already running again.
    if (a) a->lostSight();
    moveTo(tgt->transform().position(), runSpeed);
}

void NpcController::patrol() {
    const double now = runtime().time().time;
    if (waypoints.empty() || now < pauseUntil_) {
        if (agentUsable()) agent->setStopped(true);
        SetSpeed(0);
        return;
    }
    // The route can be changed from outside; an index of 4 on a route cut to 3 waypoints becomes
    // 2.
    waypointIndex_ = std::clamp(waypointIndex_, 0, static_cast<int>(waypoints.size()) - 1);
    GameObject* wp = waypoints[waypointIndex_].get();
    // An arrival starts the pause; an empty entry is passed over without one, one entry per frame.
    if (!wp || flatDistance(wp->transform().position(), transform().position()) < kArriveDistance) {
        waypointIndex_ = (waypointIndex_ + 1) % static_cast<int>(waypoints.size());
        if (wp) {
            pauseUntil_ = now + waypointPause;
            if (agentUsable()) agent->setStopped(true);
            SetSpeed(0);
        }
        return;
    }
    moveTo(wp->transform().position(), walkOnPatrol ? walkSpeed : runSpeed);
}

void NpcController::moveTo(Vec3 point, float s) {
    NavAgent* a = agent.get();
    if (!a) {
        // No agent at all: walk straight there on game time.
        Vec3 to = point - transform().position();
        to.y = 0;
        float len = to.length();
        float step = s * runtime().time().deltaTime;
        if (len > 1e-4f) {
            // The step is capped at the distance left: 1.5 m/s over 0.02 s is 0.03 m, but with
            // 0.01 m to go the factor is 1, not 3.
            transform().Translate(to * (std::min(step, len) / len));
            faceTowards(point);
        }
        SetSpeed(s);
        return;
    }
    if (!agentUsable()) {
        SetSpeed(0);  // a disabled agent (frozen NPC) or one off the mesh does not move
        return;
    }
    a->setStopped(false);
    // hunt calls this every frame with a moving target. A drift of 0.3 m keeps the current path;
    // 0.6 m asks for a new one.
    if (!a->hasPath() || distance(point, a->destination()) > kRepathDistance) a->SetDestination(point);
    SetSpeed(s);
}

// Turns about the vertical only. A point straight above or below gives no direction, so the
// rotation stays.
void NpcController::faceTowards(Vec3 point) {
    Vec3 d = point - transform().position();
    d.y = 0;
    if (d.sqrLength() > 1e-8f) transform().setRotation(Quat::lookRotation(d));
}

void NpcController::StopNavigation() {
    navStopped_ = true;
    if (NavAgent* a = agent.get()) {
        // Stopped while it is still enabled; after the next line this check would fail.
        if (a->isActiveAndEnabled() && a->isOnNavMesh()) a->setStopped(true);
        a->setEnabled(false);
    }
    SetSpeed(0);
}

void NpcController::ResumeNavigation() {
    navStopped_ = false;
    if (NavAgent* a = agent.get()) {
        // Enabled first, since the check below would otherwise fail and skip the warp.
        a->setEnabled(true);
        if (a->isActiveAndEnabled() && a->isOnNavMesh()) {
            a->Warp(transform().position());  // it may have been moved by hand meanwhile
            a->setStopped(false);
        }
    }
}

void NpcController::SetSpeed(float s) {
    // Callers repeat the same speed every frame. Without this return, each standing frame would
    // restart the idle delay and it would never run out.
    if (s == speed_) return;
    speed_ = s;
    if (NavAgent* a = agent.get()) a->speed = std::max(s, 0.0f);
    if (Animator* an = animator.get()) an->speed = s > walkSpeed ? runAnimSpeed : walkAnimSpeed;
    // Cancels a pending idle, so a stop shorter than idleDelay never shows the idle state.
    StopRoutine(idleRoutine_);
    idleRoutine_ = {};
    if (s > 0) {
        if (!KitHooks::npcSpeedChanged.empty()) KitHooks::npcSpeedChanged.emit(*this, s);
        else applyDefaultAnimState(s);
    } else if (isActiveAndEnabled()) {
        idleRoutine_ = StartRoutine(idleRoutine(idleDelay));
    }
}

Routine NpcController::idleRoutine(float delay) {
    co_await wait(delay);
    // Moving again during the wait makes the idle report stale.
    if (speed_ > 0) co_return;
    if (!KitHooks::npcSpeedChanged.empty()) KitHooks::npcSpeedChanged.emit(*this, 0);
    else applyDefaultAnimState(0);
}

// With walkSpeed 1.5, a speed of 4 gives 2, 1.5 gives 1 and 0 gives 0.
void NpcController::applyDefaultAnimState(float s) { setAnimState(s > walkSpeed ? 2 : s > 0 ? 1 : 0); }

void NpcController::setAnimState(int state) {
    if (Animator* an = animator.get()) an->SetInteger("AnimState", state);
}

}  // namespace scope
