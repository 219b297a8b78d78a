/*
 * Steers agents over a navigation mesh with Detour's crowd, behind handles that go stale on
 * removal. Each agent has a slot holding its settings and errand; while enabled it also has a
 * place in the Detour crowd, which is given up on disabling and filled again from the slot.
 * Setters write the slot first and then pass the change to Detour if the agent is there. update()
 * runs Detour in bounded steps, and after each one postStep enforces stops and detects arrivals,
 * which the status queries then read from the slot.
 */
#include "platform/navigation/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshImpl.h"

namespace scope {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kAvoidanceLevels = 4;
constexpr int kMaxStraightPoints = 258;  // a full corridor (256 polygons) plus both ends

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string str(Vec3 v) {
    std::ostringstream s;
    s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return s.str();
}

[[noreturn]] void fail(const std::string& what) { throw NavError("NavCrowd: " + what); }

Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

// Rejects NaN and infinity with the name of the public call, before the point reaches a Detour
// search.
void requireFinite(Vec3 p, const char* call) {
    if (!finite(p)) fail(std::string(call) + ": point " + str(p) + " is not finite");
}

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The lasting record of one agent. It must hold enough to rebuild the Detour agent, because
// disabling or warping removes that agent together with its path.
struct Slot {
    // Starts at 1 so that a default handle, whose generation is 0, matches no slot.
    std::uint32_t generation = 1;
    bool alive = false;
    int crowdIndex = -1;  // -1 while disabled
    NavAgentParams params;
    Vec3 position;  // where a disabled agent waits
    bool enabled = true;
    bool stopped = false;
    Vec3 held;  // position a stopped agent keeps
    bool hasDestination = false;
    bool destinationFailed = false;
    Vec3 destination;
    // Polygon under destination, kept so that attach can request the same target again without a
    // new search.
    dtPolyRef destinationRef = 0;
    bool arrived = false;
    NavPathStatus arrivedStatus = NavPathStatus::Complete;
    bool finalApproach = false;  // within two radii of the end: walls no longer repel, see postStep
};

}  // namespace

struct NavCrowd::Impl {
    // Declared before crowd and so destroyed after it: Detour keeps a plain pointer to this mesh's
    // data.
    std::shared_ptr<const NavMesh> mesh;
    NavCrowdSettings settings;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    std::vector<Slot> slots;
    // Indices of slots without a live agent; the last one freed is used first.
    std::vector<std::uint32_t> freeSlots;
    int alive = 0;
    // Scratch points for corridorLength, three floats each. Const queries write to it, so
    // remainingDistance must not run on two threads for the same crowd.
    mutable std::vector<float> straight = std::vector<float>(kMaxStraightPoints * 3);

    // Resolves a handle, or gives nullptr when its slot is out of range, empty or reused under a
    // newer generation. The pointer goes into a vector and must not be held across addAgent, which
    // can grow it.
    Slot* find(NavAgentId id) {
        if (id.slot >= slots.size()) return nullptr;
        Slot& s = slots[id.slot];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const Slot* find(NavAgentId id) const { return const_cast<Impl*>(this)->find(id); }

    const dtCrowdAgent* agent(const Slot& s) const {
        return s.crowdIndex >= 0 ? crowd->getAgent(s.crowdIndex) : nullptr;
    }
    dtCrowdAgent* editable(const Slot& s) {
        return s.crowdIndex >= 0 ? crowd->getEditableAgent(s.crowdIndex) : nullptr;
    }

    // Derives all of Detour's settings from the slot, so a change of speed, stop state or approach
    // needs only a new slot value and applyParams. A stopped agent gets top speed 0 while
    // params.speed keeps the value to resume with.
    dtCrowdAgentParams detourParams(const Slot& s) const {
        dtCrowdAgentParams p{};
        p.radius = s.params.radius;
        p.height = s.params.height;
        p.maxAcceleration = s.params.acceleration;
        p.maxSpeed = s.stopped ? 0.0f : s.params.speed;
        // Neighbour and shortcut look-ahead grow with the agent: 4.8 m and 12 m at 0.4 m.
        p.collisionQueryRange = s.params.radius * 12.0f;
        p.pathOptimizationRange = s.params.radius * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (!s.finalApproach) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Index into the sampling levels set up by the constructor; validate keeps it within that
        // table.
        p.obstacleAvoidanceType = static_cast<unsigned char>(s.params.avoidanceQuality);
        p.queryFilterType = 0;
        return p;
    }

    // Finds the nearest walkable polygon and the point on it within a box around p. Detour reports
    // success with a zero reference when the box holds no polygon, hence the second test.
    std::optional<std::pair<dtPolyRef, Vec3>> snap(Vec3 p, Vec3 halfExtents) const {
        dtPolyRef ref = 0;
        Vec3 out;
        const dtStatus st = crowd->getNavMeshQuery()->findNearestPoly(
            &p.x, &halfExtents.x, crowd->getFilter(0), &ref, &out.x);
        if (dtStatusFailed(st) || ref == 0) return std::nullopt;
        return std::make_pair(ref, out);
    }

    // Clears the actual, the avoidance-adjusted and the desired velocity, so no leftover motion
    // carries into the next step.
    static void halt(dtCrowdAgent& ag) {
        dtVset(ag.vel, 0, 0, 0);
        dtVset(ag.nvel, 0, 0, 0);
        dtVset(ag.dvel, 0, 0, 0);
    }

    // Puts a slot's agent into the Detour crowd at a point already on the mesh.
    void attach(Slot& s, Vec3 pos) {
        // Must be cleared before detourParams reads it, or the new agent would start without
        // obstacle avoidance.
        s.finalApproach = false;
        const dtCrowdAgentParams p = detourParams(s);
        const int idx = crowd->addAgent(&pos.x, &p);
        if (idx < 0)
            fail("crowd is full: " + std::to_string(settings.maxAgents) + " agents are enabled");
        s.crowdIndex = idx;
        // Read back from Detour, which does its own placement on the mesh. A stopped agent is then
        // held at exactly this point.
        s.position = vec(crowd->getAgent(idx)->npos);
        s.held = s.position;
        // Resumes an unfinished errand after enabling or warping. A finished one is not requested
        // again, so the agent stays arrived.
        if (s.hasDestination && !s.arrived)
            crowd->requestMoveTarget(idx, s.destinationRef, &s.destination.x);
    }

    // Saves the position before the Detour agent goes, since a disabled agent is reported, and
    // later attached again, from there.
    void detach(Slot& s) {
        if (s.crowdIndex < 0) return;
        s.position = vec(crowd->getAgent(s.crowdIndex)->npos);
        crowd->removeAgent(s.crowdIndex);
        s.crowdIndex = -1;
    }

    // Does nothing for a disabled agent: attach builds the parameters from the slot when it
    // returns.
    void applyParams(const Slot& s) {
        if (s.crowdIndex < 0) return;
        const dtCrowdAgentParams p = detourParams(s);
        crowd->updateAgentParameters(s.crowdIndex, &p);
    }

    // Throws unless every value is usable. The radius is capped because the Detour crowd is
    // initialised for maxAgentRadius and cannot take larger agents.
    void validate(const NavAgentParams& p) const {
        if (!(std::isfinite(p.radius) && p.radius > 0 && p.radius <= settings.maxAgentRadius))
            fail("agent radius " + std::to_string(p.radius) + " m must be in (0, maxAgentRadius " +
                 std::to_string(settings.maxAgentRadius) + "]");
        if (!(std::isfinite(p.height) && p.height > 0)) fail("agent height must be > 0");
        if (!(std::isfinite(p.speed) && p.speed >= 0)) fail("agent speed must be >= 0");
        if (!(std::isfinite(p.acceleration) && p.acceleration >= 0))
            fail("agent acceleration must be >= 0");
        if (!(std::isfinite(p.arrivalDistance) && p.arrivalDistance >= 0))
            fail("agent arrivalDistance must be >= 0");
        if (p.avoidanceQuality < 0 || p.avoidanceQuality >= kAvoidanceLevels)
            fail("agent avoidanceQuality must be in [0, " + std::to_string(kAvoidanceLevels - 1) + "]");
    }

    // Measures the walk left along the corridor by pulling it into a straight path and adding up
    // its segments, so corners count. Without a corridor the answer is infinity; if the search
    // fails, it falls back to the direct distance.
    float corridorLength(const dtCrowdAgent& ag) const {
        const dtPathCorridor& c = ag.corridor;
        if (c.getPathCount() == 0) return kInf;
        int n = 0;
        const dtStatus st = crowd->getNavMeshQuery()->findStraightPath(
            c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), straight.data(), nullptr,
            nullptr, &n, kMaxStraightPoints);
        if (dtStatusFailed(st) || n == 0) return dtVdist(c.getPos(), c.getTarget());
        float len = 0.0f;
        for (int i = 1; i < n; ++i) len += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
        // A full buffer may have cut the path short, so the rest is added as a straight line to
        // the target; it adds 0 if the last point is the target.
        if (n == kMaxStraightPoints) len += dtVdist(&straight[(n - 1) * 3], c.getTarget());
        return len;
    }

    // Turns wall and neighbour avoidance back on. It has to run whenever an errand ends or
    // changes, or the agent would walk its next route without it.
    void endApproach(Slot& s) {
        if (!s.finalApproach) return;
        s.finalApproach = false;
        applyParams(s);
    }

    // After each Detour step: hold stopped agents and settle arrivals.
    void postStep() {
        for (Slot& s : slots) {
            if (!s.alive || s.crowdIndex < 0) continue;
            dtCrowdAgent& ag = *crowd->getEditableAgent(s.crowdIndex);
            if (s.stopped) {
                // Neighbours push during collision resolution; a stopped agent stands firm.
                dtVcopy(ag.npos, &s.held.x);
                halt(ag);
                continue;
            }
            // Arrival is judged only on a valid path; while one is being requested the corners may
            // belong to the previous route.
            if (!s.hasDestination || s.arrived || ag.targetState != DT_CROWDAGENT_TARGET_VALID)
                continue;
            // Detour only slows down near the end and never reports arrival itself; the last
            // steering corner is the end of the path when it carries the END flag.
            const int n = ag.ncorners;
            const bool endInSight = n == 0 || (ag.cornerFlags[n - 1] & DT_STRAIGHTPATH_END);
            // Horizontal distance, so a height difference between the agent and the mesh surface
            // cannot block arrival.
            const float toEnd = n == 0 ? 0.0f : dtVdist2D(ag.npos, &ag.cornerVerts[(n - 1) * 3]);
            // A destination snapped from off the mesh lies on its border, and velocity
            // sampling keeps agents some 0.2 m off borders: close to the end, steer straight
            // (the corridor still keeps the agent on the mesh, collisions still separate).
            const bool approach = endInSight && toEnd < 2.0f * s.params.radius;
            if (approach != s.finalApproach) {
                s.finalApproach = approach;
                applyParams(s);
            }
            // With the default radius 0.4 and arrivalDistance 0.1, the straight approach starts
            // below 0.8 m and the agent counts as arrived at 0.1 m or less.
            if (!endInSight || toEnd > s.params.arrivalDistance) continue;
            s.arrived = true;
            endApproach(s);
            // Saved before the target is reset, because pathStatus can no longer ask Detour about
            // this path afterwards.
            s.arrivedStatus = ag.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            crowd->resetMoveTarget(s.crowdIndex);
            halt(ag);
        }
    }
};

// Checks every setting before allocating anything and throws NavError on the first bad one. The
// Detour crowd then gets a fixed capacity of maxAgents, which limits enabled agents only; disabled
// ones take a slot but no place.
NavCrowd::NavCrowd(std::shared_ptr<const NavMesh> mesh, NavCrowdSettings settings)
    : impl_(std::make_unique<Impl>()) {
    if (!mesh) fail("no navigation mesh given");
    const NavCrowdSettings& s = settings;
    if (s.maxAgents < 1 || s.maxAgents > 4096) fail("maxAgents must be in [1, 4096]");
    if (!(std::isfinite(s.maxAgentRadius) && s.maxAgentRadius > 0)) fail("maxAgentRadius must be > 0");
    for (Vec3 e : {s.placementHalfExtents, s.destinationHalfExtents})
        if (!finite(e) || e.x < 0 || e.y < 0 || e.z < 0) fail("search half extents must be >= 0");
    if (!(std::isfinite(s.maxTimeStep) && s.maxTimeStep > 0)) fail("maxTimeStep must be > 0");
    if (s.maxSubSteps < 1) fail("maxSubSteps must be >= 1");

    impl_->mesh = std::move(mesh);
    impl_->settings = settings;
    impl_->crowd.reset(dtAllocCrowd());
    if (!impl_->crowd ||
        !impl_->crowd->init(s.maxAgents, s.maxAgentRadius, impl_->mesh->impl().mesh.get()))
        fail("initialising the crowd failed (out of memory?)");
    // Limits filter 0, the one that snap and every agent use, to polygons flagged as walkable.
    impl_->crowd->getEditableFilter(0)->setIncludeFlags(NavMesh::Impl::kWalkFlag);

    // Velocity sampling levels from cheap to smooth: more directions, rings and refinement
    // passes cost more per agent with neighbours or walls close by.
    dtObstacleAvoidanceParams oa = *impl_->crowd->getObstacleAvoidanceParams(0);
    const unsigned char levels[kAvoidanceLevels][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < kAvoidanceLevels; ++i) {
        oa.velBias = 0.5f;
        oa.adaptiveDivs = levels[i][0];
        oa.adaptiveRings = levels[i][1];
        oa.adaptiveDepth = levels[i][2];
        impl_->crowd->setObstacleAvoidanceParams(i, &oa);
    }
}

NavCrowd::~NavCrowd() = default;
NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;

const NavMesh& NavCrowd::mesh() const { return *impl_->mesh; }

// Validates and snaps first, so bad input throws without touching the slot table. The agent starts
// on the mesh point found, which may differ from the position given.
NavAgentId NavCrowd::addAgent(Vec3 position, const NavAgentParams& params) {
    requireFinite(position, "addAgent");
    impl_->validate(params);
    const auto snapped = impl_->snap(position, impl_->settings.placementHalfExtents);
    if (!snapped)
        fail("addAgent: no navigation mesh within " + str(impl_->settings.placementHalfExtents) +
             " m of " + str(position));

    std::uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(impl_->slots.size());
        impl_->slots.emplace_back();
    }
    Slot& s = impl_->slots[index];
    // Kept across the reset: a fresh Slot starts at generation 1 and could make handles of removed
    // agents valid again.
    const std::uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.params = params;
    // A full crowd makes attach throw. The index then goes back to the free list, and alive was
    // not set, so the failed agent leaves no trace.
    try {
        impl_->attach(s, snapped->second);
    } catch (...) {
        impl_->freeSlots.push_back(index);
        throw;
    }
    s.alive = true;
    ++impl_->alive;
    return {index, generation};
}

// Raising the generation makes old handles stale: after removing {3, 1}, the next agent in slot 3
// gets {3, 2}, and the old handle finds nothing.
bool NavCrowd::removeAgent(NavAgentId id) {
    Slot* s = impl_->find(id);
    if (!s) return false;
    impl_->detach(*s);
    s->alive = false;
    // Skip 0 on wrap-around: it marks a never-valid handle.
    if (++s->generation == 0) s->generation = 1;
    impl_->freeSlots.push_back(id.slot);
    --impl_->alive;
    return true;
}

bool NavCrowd::contains(NavAgentId id) const { return impl_->find(id) != nullptr; }
int NavCrowd::agentCount() const { return impl_->alive; }

bool NavCrowd::setEnabled(NavAgentId id, bool enabled) {
    Slot* s = impl_->find(id);
    if (!s) return false;
    if (s->enabled == enabled) return true;
    if (enabled) {
        // Can throw when the crowd is full; enabled is set afterwards, so the agent then simply
        // stays disabled.
        impl_->attach(*s, s->position);
        s->enabled = true;
    } else {
        impl_->detach(*s);
        s->enabled = false;
    }
    return true;
}

bool NavCrowd::isEnabled(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    return s && s->enabled;
}

// Stopping pins the agent where it stands but keeps its destination, so it walks on when released.
// For a disabled agent only the flag changes, and attach sets the held position later.
bool NavCrowd::setStopped(NavAgentId id, bool stopped) {
    Slot* s = impl_->find(id);
    if (!s) return false;
    if (s->stopped == stopped) return true;
    s->stopped = stopped;
    if (dtCrowdAgent* ag = impl_->editable(*s)) {
        if (stopped) {
            s->held = vec(ag->npos);
            Impl::halt(*ag);
        }
    }
    impl_->applyParams(*s);
    return true;
}

bool NavCrowd::isStopped(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    return s && s->stopped;
}

// Bad numbers throw even for a stale handle, which otherwise just returns false. On a stopped
// agent the speed is stored and takes effect on release.
bool NavCrowd::setSpeed(NavAgentId id, float metresPerSecond) {
    if (!(std::isfinite(metresPerSecond) && metresPerSecond >= 0))
        fail("setSpeed: speed " + std::to_string(metresPerSecond) + " m/s must be finite and >= 0");
    Slot* s = impl_->find(id);
    if (!s) return false;
    s->params.speed = metresPerSecond;
    impl_->applyParams(*s);
    return true;
}

float NavCrowd::speed(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    return s ? s->params.speed : 0.0f;
}

bool NavCrowd::setAcceleration(NavAgentId id, float metresPerSecond2) {
    if (!(std::isfinite(metresPerSecond2) && metresPerSecond2 >= 0))
        fail("setAcceleration: acceleration must be finite and >= 0");
    Slot* s = impl_->find(id);
    if (!s) return false;
    s->params.acceleration = metresPerSecond2;
    impl_->applyParams(*s);
    return true;
}

// Points into the slot table, so use it at once: a later addAgent can move the table or give the
// slot to another agent.
const NavAgentParams* NavCrowd::params(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    return s ? &s->params : nullptr;
}

// Replaces the errand with the nearest mesh point. False means either a stale handle or no mesh
// near the point; pathStatus tells them apart for an enabled agent, with None for the first and
// Failed for the second.
bool NavCrowd::setDestination(NavAgentId id, Vec3 point) {
    requireFinite(point, "setDestination");
    Slot* s = impl_->find(id);
    if (!s) return false;
    s->arrived = false;
    impl_->endApproach(*s);
    const auto snapped = impl_->snap(point, impl_->settings.destinationHalfExtents);
    if (!snapped) {
        // The old errand is dropped too: the caller wanted the agent elsewhere.
        s->hasDestination = false;
        s->destinationFailed = true;
        if (s->crowdIndex >= 0) impl_->crowd->resetMoveTarget(s->crowdIndex);
        return false;
    }
    s->hasDestination = true;
    s->destinationFailed = false;
    s->destinationRef = snapped->first;
    s->destination = snapped->second;
    if (s->crowdIndex >= 0)
        impl_->crowd->requestMoveTarget(s->crowdIndex, s->destinationRef, &s->destination.x);
    return true;
}

bool NavCrowd::clearDestination(NavAgentId id) {
    Slot* s = impl_->find(id);
    if (!s) return false;
    s->hasDestination = false;
    s->destinationFailed = false;
    s->arrived = false;
    impl_->endApproach(*s);
    if (s->crowdIndex >= 0) impl_->crowd->resetMoveTarget(s->crowdIndex);
    return true;
}

std::optional<Vec3> NavCrowd::destination(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    if (!s || !s->hasDestination) return std::nullopt;
    return s->destination;
}

// Moves the agent at once, keeping an unfinished destination, for which a new path is requested
// from the new place. If no mesh is near the point, nothing changes and the result is false.
bool NavCrowd::warp(NavAgentId id, Vec3 point) {
    requireFinite(point, "warp");
    Slot* s = impl_->find(id);
    if (!s) return false;
    const auto snapped = impl_->snap(point, impl_->settings.placementHalfExtents);
    if (!snapped) return false;
    if (s->arrived) {
        // The errand was done where the agent stood; it is not resumed from elsewhere.
        s->hasDestination = false;
        s->arrived = false;
    }
    if (s->crowdIndex >= 0) {
        // Detour has no teleport: re-adding resets the corridor, velocity and neighbour state.
        impl_->detach(*s);
        impl_->attach(*s, snapped->second);  // just freed a place, cannot be full
    } else {
        s->position = snapped->second;
        s->held = s->position;
    }
    return true;
}

// The order of the tests matters: arrival resets Detour's target to NONE, which the switch would
// report as Failed, so the saved arrival status must be returned first.
NavPathStatus NavCrowd::pathStatus(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    if (!s || s->crowdIndex < 0) return NavPathStatus::None;
    if (s->destinationFailed) return NavPathStatus::Failed;
    if (!s->hasDestination) return NavPathStatus::None;
    if (s->arrived) return s->arrivedStatus;
    const dtCrowdAgent* ag = impl_->agent(*s);
    switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            return NavPathStatus::Pending;
        case DT_CROWDAGENT_TARGET_VALID:
            return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        default:  // FAILED, or NONE after Detour lost the target
            return NavPathStatus::Failed;
    }
}

bool NavCrowd::hasPath(NavAgentId id) const {
    const NavPathStatus st = pathStatus(id);
    return st == NavPathStatus::Complete || st == NavPathStatus::Partial;
}

bool NavCrowd::pathPending(NavAgentId id) const { return pathStatus(id) == NavPathStatus::Pending; }

bool NavCrowd::hasArrived(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    return s && s->arrived;
}

// Infinity stands for not known: a stale handle, a disabled agent, no destination or no path yet.
// Callers comparing it with a threshold therefore don't mistake a pending path for arrival.
float NavCrowd::remainingDistance(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    if (!s || s->crowdIndex < 0 || !s->hasDestination) return kInf;
    if (s->arrived) return 0.0f;
    const dtCrowdAgent* ag = impl_->agent(*s);
    // While a path is re-planned the agent keeps following the old corridor.
    const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID ||
                           (ag->targetReplan && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
                            ag->targetState != DT_CROWDAGENT_TARGET_NONE);
    return following ? impl_->corridorLength(*ag) : kInf;
}

// A stale handle gives a zero vector, which is also a possible position; contains() tells the two
// apart.
Vec3 NavCrowd::position(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    if (!s) return {};
    const dtCrowdAgent* ag = impl_->agent(*s);
    return ag ? vec(ag->npos) : s->position;
}

Vec3 NavCrowd::velocity(NavAgentId id) const {
    const Slot* s = impl_->find(id);
    if (!s || s->stopped) return {};
    const dtCrowdAgent* ag = impl_->agent(*s);
    return ag ? vec(ag->vel) : Vec3{};
}

void NavCrowd::update(float dt) {
    if (!(std::isfinite(dt) && dt >= 0))
        fail("update: dt " + std::to_string(dt) + " s must be finite and >= 0");
    if (dt == 0.0f) return;
    const NavCrowdSettings& cs = impl_->settings;
    const float wanted = std::ceil(dt / cs.maxTimeStep);  // float: dt may be huge
    int steps = cs.maxSubSteps;
    float h = cs.maxTimeStep;
    // With maxTimeStep 0.05 and dt 0.12, ceil(2.4) gives 3 steps of 0.04 s. Beyond maxSubSteps the
    // surplus time is dropped: at most 4 steps and dt 1 simulate 0.2 s, so a long frame slows
    // agents instead of stalling the game.
    if (wanted <= static_cast<float>(cs.maxSubSteps)) {
        steps = std::max(1, static_cast<int>(wanted));
        h = dt / static_cast<float>(steps);
    }
    for (int i = 0; i < steps; ++i) {
        impl_->crowd->update(h, nullptr);
        // Runs after every sub-step, not once per update, so a stopped agent cannot drift and an
        // arriving one cannot overshoot during the remaining steps.
        impl_->postStep();
    }
}

}  // namespace scope
