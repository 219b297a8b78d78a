/*
 * Turns the scene's colliders into a navigation mesh, runs a crowd on it and keeps agent
 * components and crowd in step. rebuildMesh() gathers geometry, gets a mesh from the cache and
 * hands it to takeUp(), which replaces the crowd and places the registered agents again. Each
 * agent has a slot in entries_, found through its entry_, that records what the crowd was last
 * told. lateUpdate() compares fields and positions with that record, advances the crowd, then
 * writes positions back. An agent can be registered without being on the mesh; its crowd id is
 * then invalid.
 */
#include "platform/colliders/NavigationSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/SystemRegistry.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/NavAgent.h"
#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshCache.h"

namespace scope {

namespace {

// Initialised during static initialisation, so the system is in the registry without any explicit
// call.
const bool registered = SystemRegistry::add<NavigationSystem>("navigation", 20);

std::string fmt(Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "[%g, %g, %g]", v.x, v.y, v.z);
    return b;
}

std::string label(const Component& c) { return c.type().name + " on " + objectPath(&c.gameObject()); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN counts as equal to NaN. With plain == a NaN field would look changed on every frame, and
// sync() would push it to the crowd again each time.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Minimum arrival distance: the crowd settles agents this close to the end (metres).
constexpr float kMinArrival = 0.1f;

// A collider's shape in world space: centre, rotation, scaled shape.
struct Placed {
    Vec3 centre;
    Quat rotation;
    Collider::Shape shape;
};

Placed placed(const Collider& c) {
    const Transform& t = c.transform();
    const Vec3 s = t.lossyScale();
    // The local offset is scaled first, then rotated, then moved: a center of (0, 1, 0) on an
    // unrotated object at height 3 with y scale 2 ends up at height 5.
    return {t.position() + t.rotation() * scale(c.center, s), t.rotation(), Collider::scaled(c.shape(), s)};
}

bool validBox(Vec3 size) { return finite(size) && size.x > 0 && size.y > 0 && size.z > 0; }

void addBoxTriangles(NavGeometry& g, const Placed& p) {
    const Vec3 h = p.shape.size * 0.5f;
    // Maps corner signs of -1 or 1 to world space through the half sizes, so the face table below
    // works for a box of any size and pose.
    auto P = [&](float x, float y, float z) { return p.centre + p.rotation * Vec3{x * h.x, y * h.y, z * h.z}; };
    // Each face as four corners around its edge, with its local outward normal.
    struct Face {
        Vec3 n;
        Vec3 a, b, c, d;
    };
    // Corners are ordered so that (b - a) x (c - a) points along n, out of the box. Keep that
    // order when editing a face.
    const Face faces[] = {
        {{0, 1, 0}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{0, -1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 0, 0}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 0, 0}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{0, 0, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 0, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    };
    for (const Face& f : faces) {
        // Faces turned upward are floors (the builder still applies its slope limit); faces
        // turned down must be marked, or the builder would flip them into floors.
        const bool up = (p.rotation * f.n).y > 1e-3f;
        g.addQuad(P(f.a.x, f.a.y, f.a.z), P(f.b.x, f.b.y, f.b.z), P(f.c.x, f.c.y, f.c.z), P(f.d.x, f.d.y, f.d.z), up);
    }
}

}  // namespace

NavigationSystem::NavigationSystem(Runtime& rt) : rt_(&rt) {}

NavigationSystem::~NavigationSystem() {
    // Expires the agents' systemAlive_ tokens before anything else, so liveSystem() already yields
    // null for them while the entries are being cleared.
    alive_.reset();
    for (Entry& e : entries_)
        if (e.used)
            if (NavAgent* a = e.agent.get()) {
                a->system_ = nullptr;
                a->entry_ = kNone;
            }
}

NavigationSystem& NavigationSystem::install(Runtime& rt) {
    return installSystem<NavigationSystem>(rt, [&rt](NavigationSystem& sys) {
        // The live agents are collected as Refs first and looked up again before use, so one that
        // has gone in the meantime is skipped.
        std::vector<Ref<NavAgent>> live;
        for (NavAgent* a : rt.FindObjectsOfType<NavAgent>())
            if (a->isActiveAndEnabled()) live.emplace_back(a);
        for (auto& r : live)
            if (NavAgent* a = r.get()) sys.addAgent(*a);
        // Must follow the adding: agents added before a crowd exists are registered but not
        // placed, and this step places them. It also lets rebuildMesh() see that agents are
        // waiting when there is no walkable collider.
        sys.rebuildMesh();
    });
}

void NavigationSystem::report(const std::string& what) {
    // Each distinct text is logged once in the system's lifetime, which keeps per-frame failures
    // from flooding the log. A message with another position in it is a new text and is logged.
    if (reported_.insert(what).second) rt_->log().Log(what);
}

// ---- the mesh -----------------------------------------------------------------------------------

NavGeometry NavigationSystem::gatherGeometry() {
    NavGeometry g;
    for (Collider* c : rt_->FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        if (!c->walkable && !c->navObstacle) continue;
        const Placed p = placed(*c);
        const bool box = p.shape.kind == Collider::Shape::Kind::Box;
        if (box && !validBox(p.shape.size)) {
            report(label(*c) + ": size times scale must be finite and > 0 on every axis (got " + fmt(p.shape.size) +
                   "); left out of the navigation mesh");
            continue;
        }
        // walkable wins over navObstacle, and a walkable collider is taken even when it has a
        // Rigidbody, as that test comes later.
        if (c->walkable) {
            if (box) {
                addBoxTriangles(g, p);
            } else {
                Bounds b = c->bounds();
                // A flat rectangle at the top of the bounds: a sphere of radius 0.5 centred at
                // height 0.5 becomes a 1 x 1 m floor at height 1.
                g.addGround(b.min().x, b.min().z, b.max().x, b.max().z, b.max().y);
            }
            continue;
        }
        if (c->attachedRigidbody()) continue;  // only static colliders carve the mesh
        if (box) {
            // Yaw is the heading of the rotated forward axis on the ground plane: forward (1, 0,
            // 0) gives atan2(1, 0), which is 90 degrees. Pitch and roll are not passed on.
            const Vec3 f = p.rotation * Vec3::forward();
            g.addObstacle(p.centre, p.shape.size * 0.5f, std::atan2(f.x, f.z) * kRadToDeg);
        } else {
            Bounds b = c->bounds();
            // Empty, NaN or infinite bounds are skipped without a message.
            if (finite(b.extents) && b.extents.x > 0 && b.extents.y > 0 && b.extents.z > 0)
                g.addObstacle(b.center, b.extents);
        }
    }
    return g;
}

void NavigationSystem::rebuildMesh() {
    NavGeometry g = gatherGeometry();
    std::shared_ptr<const NavMesh> m;
    // m stays null here and after a NavError, and takeUp() then leaves the runtime without mesh
    // and crowd.
    if (g.indices.empty()) {
        if (agents_ > 0)
            report("Scene \"" + rt_->activeScene() +
                   "\" has no walkable collider: its navigation agents are not on a mesh");
    } else {
        const size_t before = NavMeshCache::buildCount();
        try {
            m = NavMeshCache::get(g, meshSettings, meshStore());
        } catch (const NavError& e) {
            report("Navigation mesh of scene \"" + rt_->activeScene() + "\": " + e.what());
        }
        // The cache does not say where a mesh came from, so a risen build count is what tells a
        // real build from a cache hit.
        if (NavMeshCache::buildCount() > before) ++builds_;
    }
    takeUp(std::move(m));
}

std::filesystem::path NavigationSystem::bakedMeshFile(const std::filesystem::path& dataDir, std::string_view scene) {
    // Scene names come from the build list; one that could step out of the folder has no file.
    const bool plain = !scene.empty() && std::all_of(scene.begin(), scene.end(), [](char ch) {
        // The cast is required: isalnum is undefined for a negative char. "Level 1" passes, while
        // "../x" fails on the dot and yields an empty path.
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == ' ';
    });
    if (!plain) return {};
    return dataDir / "navmesh" / (std::string(scene) + ".navmesh");
}

NavMeshStore NavigationSystem::meshStore() {
    NavMeshStore store;
    store.baked = bakedMeshFile(rt_->config().dataDir, rt_->activeScene());
    if (!rt_->config().cacheDir.empty()) store.cacheDir = rt_->config().cacheDir / "navmesh";
    // The callback captures this, so the store must not be used after the system is gone. Its
    // lines go straight to the log and may repeat, unlike those of report().
    store.log = [this](const std::string& line) { rt_->log().Log(line); };
    return store;
}

void NavigationSystem::takeUp(std::shared_ptr<const NavMesh> mesh) {
    // Counted before the comparison, so taking up the same mesh again still raises loads_.
    if (mesh) ++loads_;
    if (mesh == mesh_) return;  // same mesh: the crowd and its agents carry on
    // Ids belong to the crowd that issued them, so they are given up while the old crowd still
    // exists. The entries keep their destinations, and place() sends those to the new crowd.
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].used) unplace(i);
    crowd_.reset();
    mesh_ = std::move(mesh);
    if (mesh_) {
        try {
            crowd_ = std::make_unique<NavCrowd>(mesh_, crowdSettings);
        } catch (const NavError& e) {
            report(std::string("Navigation crowd: ") + e.what());
            // Dropping the mesh makes hasMesh() false and lets a later rebuild with the same mesh
            // get past the comparison above and try again.
            mesh_ = nullptr;
        }
    }
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].used) {
            // A failure on the old mesh says nothing about the new one.
            entries_[i].placeFailed = false;
            place(i);
        }
}

void NavigationSystem::sceneLoaded(Runtime&) { rebuildMesh(); }

// ---- agents --------------------------------------------------------------------------------------

void NavigationSystem::addAgent(NavAgent& a) {
    if (a.system_) return;
    uint32_t i;
    // Freed slots are reused and entries_ does not shrink, so the indices other agents hold stay
    // valid. Agents store an index because growing the vector may move the entries.
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[i];
    // Clears what the slot's last user left, above all its destination, which place() would
    // otherwise send for the new agent.
    e = Entry{};
    e.used = true;
    e.agent = &a;
    a.system_ = this;
    a.systemAlive_ = alive_;
    a.entry_ = i;
    ++agents_;
    // The result is ignored on purpose: an agent that finds no mesh stays registered, and
    // lateUpdate() tries again.
    place(i);
}

void NavigationSystem::removeAgent(NavAgent& a, bool) {
    // Makes a second removal harmless, as when destruction follows OnDisable().
    if (a.system_ != this || a.entry_ >= entries_.size()) return;
    const uint32_t i = a.entry_;
    // Needs the id, so it must run before the entry is cleared. Clearing also forgets the
    // destination: an agent enabled again starts without a walk.
    unplace(i);
    entries_[i] = Entry{};
    free_.push_back(i);
    a.system_ = nullptr;
    a.systemAlive_.reset();
    a.entry_ = kNone;
    --agents_;
}

// Joins agent i to the crowd at its object's position and records the values sent, which sync()
// compares against later. Used for first joins, new meshes, warps and changed sizes.
bool NavigationSystem::place(uint32_t i) {
    Entry& e = entries_[i];
    NavAgent* a = e.agent.get();
    if (!a || !crowd_) return false;
    NavAgentParams p;
    p.radius = a->radius;
    p.height = a->height;
    p.speed = a->speed;
    p.acceleration = a->acceleration;
    // A stoppingDistance of 0 becomes 0.1 and 2 stays 2. NaN also gives 0.1, because max returns
    // its first argument when the comparison fails.
    p.arrivalDistance = std::max(kMinArrival, a->stoppingDistance);
    e.speed = a->speed;
    e.acceleration = a->acceleration;
    e.radius = a->radius;
    e.height = a->height;
    e.stoppingDistance = a->stoppingDistance;
    const Vec3 pos = a->transform().position();
    try {
        e.id = crowd_->addAgent(pos, p);
    } catch (const NavError& ex) {
        e.id = {};
        e.placeFailed = true;
        e.failedAt = pos;
        report(label(*a) + " at " + fmt(pos) + ": " + ex.what());
        return false;
    }
    e.placeFailed = false;
    e.written = pos;
    e.stopped = a->stopped_;
    crowd_->setStopped(e.id, e.stopped);
    // Resumes a walk after the agent was taken off and placed again.
    if (e.hasDestination) crowd_->setDestination(e.id, e.destination);
    return true;
}

// Takes the agent out of the crowd but keeps its registration, destination and recorded values for
// the next place().
void NavigationSystem::unplace(uint32_t i) {
    Entry& e = entries_[i];
    if (crowd_ && e.id.valid()) crowd_->removeAgent(e.id);
    e.id = {};
}

NavAgentId NavigationSystem::idOf(const NavAgent& a) const {
    // An unregistered agent, or one of another system, gets a default id.
    if (a.system_ != this || a.entry_ >= entries_.size()) return {};
    return entries_[a.entry_].id;
}

bool NavigationSystem::hasRequestedDestination(const NavAgent& a, Vec3& out) const {
    if (a.system_ != this || a.entry_ >= entries_.size() || !entries_[a.entry_].hasDestination) return false;
    out = entries_[a.entry_].destination;
    return true;
}

bool NavigationSystem::setDestination(NavAgent& a, Vec3 target) {
    if (a.system_ != this) return false;
    if (!finite(target)) {
        report("NavAgent.SetDestination on " + objectPath(&a.gameObject()) + ": the target " + fmt(target) +
               " is not finite");
        return false;
    }
    Entry& e = entries_[a.entry_];
    if (!crowd_ || !e.id.valid()) return false;
    // The target is remembered only once the crowd accepts it, so a refused call leaves the
    // earlier destination in force.
    if (!crowd_->setDestination(e.id, target)) return false;
    e.hasDestination = true;
    e.destination = target;
    return true;
}

void NavigationSystem::warp(NavAgent& a, Vec3 position) {
    if (a.system_ != this) return;
    if (!finite(position)) {
        report("NavAgent.Warp on " + objectPath(&a.gameObject()) + ": the position " + fmt(position) +
               " is not finite");
        return;
    }
    const uint32_t i = a.entry_;
    Transform& t = a.transform();
    if (crowd_ && entries_[i].id.valid()) {
        if (!crowd_->warp(entries_[i].id, position)) {
            report(label(a) + ": Warp to " + fmt(position) + " found no navigation mesh near; the agent stays");
            return;
        }
        t.setPosition(crowd_->position(entries_[i].id));
        // Read back from the transform rather than taken from the crowd: sync() compares exactly,
        // and any rounding in the transform would look like a move by game code.
        entries_[i].written = t.position();
        return;
    }
    // An agent not on the mesh goes to the raw position first, because place() reads the object's
    // position. If it finds mesh there the object is set to the crowd's position, else it stays
    // where it was put.
    t.setPosition(position);
    entries_[i].written = t.position();
    if (crowd_ && place(i)) {
        t.setPosition(crowd_->position(entries_[i].id));
        entries_[i].written = t.position();
    }
}

void NavigationSystem::setStopped(NavAgent& a, bool stopped) {
    if (a.system_ != this) return;
    Entry& e = entries_[a.entry_];
    // Recorded here as well, so sync() sees no difference and does not send it again.
    e.stopped = stopped;
    if (crowd_ && e.id.valid()) crowd_->setStopped(e.id, stopped);
}

void NavigationSystem::resetPath(NavAgent& a) {
    if (a.system_ != this) return;
    Entry& e = entries_[a.entry_];
    // Cleared even when the agent is off the mesh, or the next place() would bring the old walk
    // back.
    e.hasDestination = false;
    if (crowd_ && e.id.valid()) crowd_->clearDestination(e.id);
}

// ---- the frame ---------------------------------------------------------------------------------

void NavigationSystem::sync(uint32_t i) {
    Entry& e = entries_[i];
    NavAgent& a = *e.agent;
    const Vec3 p = a.transform().position();
    if (p != e.written) {
        // Game code moved the object: the agent follows it there.
        e.written = p;
        if (!finite(p) || !crowd_->warp(e.id, p))
            report(label(a) + ": moved to " + fmt(p) + ", off the navigation mesh; the agent stays where it was");
    }
    if (!same(a.radius, e.radius) || !same(a.height, e.height) || !same(a.stoppingDistance, e.stoppingDistance)) {
        // Size and arrival distance are fixed when an agent joins the crowd: join again.
        unplace(i);
        place(i);
        // place() has already sent speed, acceleration and the stop flag, and if it failed the id
        // is no longer valid for the calls below.
        return;
    }
    if (!same(a.speed, e.speed)) {
        // Stored before the call, so a value the crowd rejects is not retried until the field
        // changes again.
        e.speed = a.speed;
        try {
            crowd_->setSpeed(e.id, a.speed);
        } catch (const NavError& ex) {
            report(label(a) + ": speed " + std::to_string(a.speed) + ": " + ex.what());
        }
    }
    if (!same(a.acceleration, e.acceleration)) {
        e.acceleration = a.acceleration;
        try {
            crowd_->setAcceleration(e.id, a.acceleration);
        } catch (const NavError& ex) {
            report(label(a) + ": acceleration " + std::to_string(a.acceleration) + ": " + ex.what());
        }
    }
    if (a.stopped_ != e.stopped) {
        e.stopped = a.stopped_;
        crowd_->setStopped(e.id, e.stopped);
    }
}

void NavigationSystem::turn(NavAgent& a, Vec3 v, float dt) {
    // Below a slow shuffle (m/s) the walking direction is noise.
    constexpr float kMinTurnSpeed = 0.05f;
    if (v.x * v.x + v.z * v.z < kMinTurnSpeed * kMinTurnSpeed) return;
    Transform& t = a.transform();
    const Vec3 f = t.forward();
    const float current = std::atan2(f.x, f.z) * kRadToDeg;
    const float wanted = std::atan2(v.x, v.z) * kRadToDeg;
    // Brings the difference into -180 to 180 so the turn takes the short way: from 170 to -170 is
    // -340, which becomes 20.
    float diff = std::remainder(wanted - current, 360.0f);
    // Largest turn this frame: 360 deg/s over 0.02 s allows 7.2 degrees. A negative or non-finite
    // angularSpeed allows none.
    const float step = std::isfinite(a.angularSpeed) ? std::max(0.0f, a.angularSpeed) * dt : 0.0f;
    if (std::abs(diff) > step) diff = std::copysign(step, diff);
    // Built from yaw alone, so any pitch or roll on the object is reset.
    t.setRotation(Quat::euler(0, current + diff, 0));
}

// Runs in three steps whose order matters: take in changes made by game code, move the crowd,
// write the results to the objects. Writing first would overwrite a move before sync() could
// notice it.
void NavigationSystem::lateUpdate(Runtime& rt) {
    if (!crowd_) return;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.used) continue;
        NavAgent* a = e.agent.get();
        if (!a) continue;
        if (!e.id.valid()) {
            // Tried again only after the object moved since the last failure.
            if (!e.placeFailed || a->transform().position() != e.failedAt) place(i);
            // An agent placed just now needs no sync(), as place() has recorded its current
            // values.
            continue;
        }
        sync(i);
    }
    const float dt = rt.time().deltaTime;
    // Placement and field changes above still apply while paused; only movement is skipped.
    // Written this way round, the test also stops a NaN step.
    if (!(dt > 0)) return;
    try {
        crowd_->update(dt);
    } catch (const NavError& e) {
        report(std::string("Navigation crowd update: ") + e.what());
        return;
    }
    for (Entry& e : entries_) {
        if (!e.used || !e.id.valid()) continue;
        NavAgent* a = e.agent.get();
        if (!a) continue;
        Transform& t = a->transform();
        t.setPosition(crowd_->position(e.id));
        // Marks the position as the system's own write, so the next sync() does not take it for a
        // move by game code.
        e.written = t.position();
        if (a->updateRotation) turn(*a, crowd_->velocity(e.id), dt);
    }
}

}  // namespace scope
