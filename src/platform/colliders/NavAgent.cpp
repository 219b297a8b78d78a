/*
 * Passes a navigation agent's requests on to the navigation system and answers questions about its
 * walk from that system's crowd. Once enabled, the agent reaches the system through liveSystem(),
 * and the queries look it up in the crowd by the id the system holds for it. When the system or
 * crowd is missing they fall back to a plain answer, such as false, infinity or a zero vector, so
 * callers can ask at any time.
 */
#include "platform/colliders/NavAgent.h"

#include <limits>

#include "platform/GameObject.h"
#include "platform/colliders/NavigationSystem.h"

namespace scope {

SCOPE_REGISTER(NavAgent);

void NavAgent::describe(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed).unit("m/s").atLeast(0)
        .field("acceleration", &NavAgent::acceleration).unit("m/s^2").atLeast(0)
        .field("angularSpeed", &NavAgent::angularSpeed).unit("degrees/s").atLeast(0)
        .field("radius", &NavAgent::radius).unit("m").range(0, 1)
        .field("height", &NavAgent::height).unit("m").atLeast(0)
        .field("stoppingDistance", &NavAgent::stoppingDistance).unit("m").atLeast(0)
        .field("updateRotation", &NavAgent::updateRotation)
        .field("isStopped", &NavAgent::stopped_);
    // The SetStopped operation goes through the setter, so a live system is told at once, while
    // the isStopped field above binds straight to stopped_.
    t.op("SetStopped", &NavAgent::setStopped).op("ResetPath", &NavAgent::ResetPath);
}

// The raw pointer alone cannot show that the system has been destroyed, so the weak pointer is
// checked before anything is called through it.
NavigationSystem* NavAgent::liveSystem() const {
    return system_ && !systemAlive_.expired() ? system_ : nullptr;
}

void NavAgent::OnEnable() {
    if (NavigationSystem* s = NavigationSystem::of(runtime())) s->addAgent(*this);
}

void NavAgent::OnDisable() {
    if (NavigationSystem* s = liveSystem()) s->removeAgent(*this, false);
}

NavAgent::~NavAgent() {
    if (NavigationSystem* s = liveSystem()) s->removeAgent(*this, true);
}

// False as well when the agent has no live system; the target is not remembered for later in that
// case.
bool NavAgent::SetDestination(Vec3 target) {
    NavigationSystem* s = liveSystem();
    return s && s->setDestination(*this, target);
}

void NavAgent::Warp(Vec3 position) {
    // With no system there is no mesh to snap to, so the object goes to exactly the given
    // position.
    if (NavigationSystem* s = liveSystem()) s->warp(*this, position);
    else transform().setPosition(position);
}

void NavAgent::setStopped(bool stopped) {
    // Stored before the system is looked up, so the flag also holds for an agent that is not
    // registered.
    stopped_ = stopped;
    if (NavigationSystem* s = liveSystem()) s->setStopped(*this, stopped);
}

float NavAgent::remainingDistance() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    // Infinity, not 0, when there is no crowd: 0 would read as having arrived.
    return c ? c->remainingDistance(s->idOf(*this)) : std::numeric_limits<float>::infinity();
}

bool NavAgent::hasPath() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->hasPath(s->idOf(*this));
}

bool NavAgent::pathPending() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->pathPending(s->idOf(*this));
}

bool NavAgent::isOnNavMesh() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->contains(s->idOf(*this));
}

Vec3 NavAgent::velocity() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c ? c->velocity(s->idOf(*this)) : Vec3{};
}

Vec3 NavAgent::destination() const {
    NavigationSystem* s = liveSystem();
    if (!s) return transform().position();
    // The crowd's own destination comes first. If it has none, a request held by the system is
    // reported, and failing that the object's position, so a caller measuring the distance to it
    // gets 0.
    if (NavCrowd* c = s->crowd())
        if (auto d = c->destination(s->idOf(*this))) return *d;
    Vec3 requested;
    return s->hasRequestedDestination(*this, requested) ? requested : transform().position();
}

void NavAgent::ResetPath() {
    if (NavigationSystem* s = liveSystem()) s->resetPath(*this);
}

}  // namespace scope
