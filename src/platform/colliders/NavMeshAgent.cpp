/*
 * Forwards movement requests and path queries from a component to the runtime's NavigationSystem,
 * keeping no path state of its own beyond the stop flag. Registration happens on enable and is
 * undone on disable or destruction. In between, each call fetches the system through liveSystem(),
 * and the queries then need its crowd as well. Without them a request fails or is dropped, and a
 * query returns infinity, false, a zero vector or the object's position.
 */
#include "platform/colliders/NavMeshAgent.h"

#include <limits>

#include "platform/GameObject.h"
#include "platform/colliders/NavigationSystem.h"

namespace scope {

SCOPE_REGISTER(NavMeshAgent);

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("isStopped", &NavMeshAgent::stopped_);
    t.op("SetStopped", &NavMeshAgent::setStopped).op("ResetPath", &NavMeshAgent::ResetPath);
}

NavigationSystem* NavMeshAgent::liveSystem() const {
    // Both tests are needed: a null system_ means not registered, while an expired token means the
    // system has gone and the pointer must not be followed.
    return system_ && !systemAlive_.expired() ? system_ : nullptr;
}

void NavMeshAgent::OnEnable() {
    // of() gives null on a runtime without a navigation system; the component then stays
    // unregistered and enabling it still succeeds.
    if (NavigationSystem* s = NavigationSystem::of(runtime())) s->addAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* s = liveSystem()) s->removeAgent(*this, false);
}

NavMeshAgent::~NavMeshAgent() {
    if (NavigationSystem* s = liveSystem()) s->removeAgent(*this, true);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    NavigationSystem* s = liveSystem();
    return s && s->setDestination(*this, target);
}

void NavMeshAgent::Warp(Vec3 position) {
    // With no live system there is no mesh to snap to, so the object goes to exactly the given
    // position.
    if (NavigationSystem* s = liveSystem()) s->warp(*this, position);
    else transform().setPosition(position);
}

void NavMeshAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (NavigationSystem* s = liveSystem()) s->setStopped(*this, stopped);
}

float NavMeshAgent::remainingDistance() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    // Infinity rather than 0, since 0 would read as having arrived to a caller that compares the
    // distance with a threshold.
    return c ? c->remainingDistance(s->idOf(*this)) : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent::hasPath() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->hasPath(s->idOf(*this));
}

bool NavMeshAgent::pathPending() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->pathPending(s->idOf(*this));
}

bool NavMeshAgent::isOnNavMesh() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c && c->contains(s->idOf(*this));
}

Vec3 NavMeshAgent::velocity() const {
    NavigationSystem* s = liveSystem();
    NavCrowd* c = s ? s->crowd() : nullptr;
    return c ? c->velocity(s->idOf(*this)) : Vec3{};
}

Vec3 NavMeshAgent::destination() const {
    NavigationSystem* s = liveSystem();
    if (!s) return transform().position();
    if (NavCrowd* c = s->crowd())
        if (auto d = c->destination(s->idOf(*this))) return *d;
    Vec3 requested;
    return s->hasRequestedDestination(*this, requested) ? requested : transform().position();
}

void NavMeshAgent::ResetPath() {
    if (NavigationSystem* s = liveSystem()) s->resetPath(*this);
}

}  // namespace scope
