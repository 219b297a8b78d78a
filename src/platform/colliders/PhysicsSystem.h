#pragma once
// The physics world of one runtime and the bridge between it and the scene components.
//
// Every game host gets one (a host extension). A runtime built without a host (tests, tools)
// gets one with install(rt), which also takes in the colliders and bodies already live.
//
// Each fixed step (0.02 s of game time; the runtime skips steps while the time scale is 0):
//   1. field, layer, scale and parent changes reach the world (a new size or scale rebuilds
//      the shape, keeping overlaps and a dynamic body's velocity);
//   2. static colliders, kinematic bodies and follower shapes take their objects' poses;
//      a dynamic body whose object was moved by game code is teleported there;
//   3. the world steps once;
//   4. dynamic bodies write their poses to their objects;
//   5. trigger enters and exits, then collision enters, go to every live component of both
//      objects (each side gets the other side's collider).
// A collider that leaves the world (disabled, its object deactivated or destroyed) ends its
// overlaps and contacts silently: neither side hears an exit for them.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Runtime.h"
#include "platform/RuntimeSystem.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/RaycastHit.h"
#include "platform/physics/PhysicsWorld.h"

namespace scope {

class Rigidbody;

class PhysicsSystem final : public RuntimeSystem {
public:
    explicit PhysicsSystem(Runtime& rt);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The runtime's system; when it has none, a new one is added to it (kept until the process
    // ends or another runtime takes the same address) and every live collider and body joins.
    static PhysicsSystem& install(Runtime& rt);
    static PhysicsSystem* of(Runtime& rt) { return rt.system<PhysicsSystem>(); }

    Runtime& runtime() const { return *rt_; }
    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }
    size_t colliderCount() const { return registered_; }  // colliders that joined
    uint64_t stepCount() const { return steps_; }

    void fixedStep(Runtime& rt, float dt) override;

    // ---- used by the components and Physics -------------------------------------------------
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool dying);
    void addRigidbody(Rigidbody& rb);
    void removeRigidbody(Rigidbody& rb, bool dying);
    // Applies Rigidbody::isKinematic now.
    void applyKinematic(Rigidbody& rb);
    // The world body of a Rigidbody's simulated collider (unset when none).
    BodyId bodyOf(const Rigidbody& rb) const;
    ColliderId colliderIdOf(const Collider& c) const;
    Collider* simulatedCollider(const Rigidbody& rb) const;
    // The world-space centre of mass of a body (its collider's centre), for torques.
    Vec3 centreOfMass(const Rigidbody& rb) const;

    // Fills `out` from a world hit; false when the hit names no registered collider.
    bool toHit(const PhysicsHit& h, RaycastHit& out) const;
    Collider* colliderAt(uint64_t userData) const;

    void ignore(Collider& a, Collider& b, bool ignore);
    bool ignored(const Collider& a, const Collider& b) const;
    // Logs `what` once per collider and call site to the runtime's debug log.
    void report(const std::string& what);

private:
    enum class Mode : uint8_t { Static, Body, Follower };
    struct Entry {
        Ref<Collider> collider;
        uint32_t generation = 1;
        bool used = false;
        ColliderId id;  // unset while the world refuses the shape
        BodyId body;
        Mode mode = Mode::Static;
        Rigidbody* rigidbody = nullptr;  // registered body the mode was chosen for
        bool dynamic = false;            // Body mode: dynamic (else kinematic)
        // What the world was last given, to notice changes.
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        Collider::Shape shape;
        Vec3 center;
        bool trigger = false;
        uint32_t layer = 0;
        int rawLayer = 0;
        const GameObject* parent = nullptr;
        // The next pose push teleports: a collider moved between joining and its first step
        // (spawn code placing it) must not push others with the velocity of that jump.
        bool teleportNext = true;
        bool shapeReported = false;
        bool poseReported = false;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    static uint64_t keyOf(uint32_t index, uint32_t generation) { return (uint64_t(generation) << 32) | index; }
    uint32_t indexOf(uint64_t userData) const;
    uint64_t keyOf(uint32_t index) const { return keyOf(index, entries_[index].generation); }

    void capture(Entry& e, const Collider& c);
    void createInWorld(uint32_t i);
    void rebuild(uint32_t i);
    Rigidbody* nearestBody(const Collider& c) const;
    uint32_t primaryOf(const Rigidbody& rb) const;
    void evaluate(uint32_t i);
    void setMode(uint32_t i, Mode want, Rigidbody* rb);
    void refreshObject(GameObject& o);
    void refreshSubtree(GameObject& o);
    void syncBody(uint32_t i);
    uint32_t layerFor(const Collider& c, Entry& e);
    float validMass(const Rigidbody& rb);
    void applyWishes(uint32_t i);
    void dropPairs(uint64_t key);
    void deliverEvents();
    enum class Hook { TriggerEnter, TriggerExit, CollisionEnter };
    void notify(const Ref<Collider>& self, const Ref<Collider>& other, Hook hook, const Collision* contact);
    void adopt();

    Runtime* rt_;
    PhysicsWorld world_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    std::vector<Entry> entries_;
    // Per entry, beside the table so a step skips it without reading the entry: 1 for a
    // free slot and for a stationary static collider once placed and checked.
    std::vector<uint8_t> skipStep_;
    std::vector<uint32_t> free_;
    size_t registered_ = 0;
    size_t rigidbodies_ = 0;
    uint64_t steps_ = 0;
    std::set<PairKey> triggerPairs_, contactPairs_;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignoreWishes_;
    std::set<std::string> reported_;
};

}  // namespace scope
