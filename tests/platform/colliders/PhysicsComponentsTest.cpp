// Colliders, bodies, events and queries as game code sees them through scene components.
#include <algorithm>
#include <cmath>
#include <optional>

#include "ColliderTestSupport.h"
#include "app/host/GameHost.h"
#include "platform/colliders/BoxCollider.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/colliders/SphereCollider.h"

namespace scope::test {
namespace {

using Log = std::vector<std::string>;

// A 1 m^3 trigger zone at the origin and a kinematic 0.5 m box left of it.
const char* kZoneAndMover = R"(
    {"name": "Zone", "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
        {"type": "ContactRecorder"}]},
    {"name": "Mover", "position": [-5, 0, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}},
        {"type": "ContactRecorder"}]})";

// A 20 x 1 x 20 m ground whose top is at y = 0, and a 1 m dynamic crate above it.
const char* kGroundAndCrate = R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}, {"type": "ContactRecorder"}]},
    {"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2}}, {"type": "BoxCollider"}, {"type": "ContactRecorder"}]})";

// Runs scene JSON through the real physics step and checks what components, handlers and queries
// then report. A typical test loads a scene, edits transforms or component fields, advances fixed
// steps of 0.02 s, then reads positions, casts or the shared contact log. That log gathers lines
// from the ContactRecorder components in the order their handlers run, and it keeps growing until
// a test clears it. Edits made through plain fields or transforms are therefore followed by a step
// before their effect is asserted.
class PhysicsComponents : public ColliderFixture {
protected:
    // Moves /Mover along x by `dx` per frame for `n` frames (one physics step each), for as
    // long as it exists.
    void sweep(float dx, int n) {
        for (int i = 0; i < n; ++i) {
            // Looked up anew on every pass, because a handler may destroy the mover in the middle
            // of a sweep and a pointer kept from before the loop would then dangle. The steps go
            // on without it, so late events would still show up in the log.
            if (GameObject* m = find("/Mover")) m->transform().localPosition.x += dx;
            steps(1);
        }
    }
    float y(const std::string& path) { return at(path)->transform().position().y; }
};

// The zone reaches 1 m from the origin and the mover 0.25 m from its own centre, so they overlap
// while |x| < 1.25. At 0.1 m per step the enter falls near x = -1.2, and the first sweep ends at
// the centre with no exit yet.
TEST_F(PhysicsComponents, KinematicBodyMovedThroughATriggerGivesBothSidesOneEnterAndOneExitPerPass) {
    load(kZoneAndMover);
    sweep(0.1f, 50);  // -5 -> 0: inside
    EXPECT_EQ(contactLog(), (Log{"Zone enter Mover", "Mover enter Zone"}));
    sweep(0.1f, 50);  // 0 -> 5: out the far side
    EXPECT_EQ(contactLog(), (Log{"Zone enter Mover", "Mover enter Zone", "Zone exit Mover", "Mover exit Zone"}));
    contactLog().clear();
    // At 0.25 m per step the 2.5 m long overlap still lasts about ten steps, so the pass cannot
    // jump over the zone. 40 steps take the mover from 5 back to -5, which is why both events are
    // expected again.
    sweep(-0.25f, 40);  // back through, faster
    EXPECT_EQ(contactLog(), (Log{"Zone enter Mover", "Mover enter Zone", "Zone exit Mover", "Mover exit Zone"}));
}

TEST_F(PhysicsComponents, NothingMovesOrTouchesWhileTheTimeScaleIsZero) {
    load(std::string(kGroundAndCrate) + "," + kZoneAndMover);
    // Lifts the zone away from the crate's fall line, so the crate dropping from y = 3 cannot add
    // trigger lines to the log.
    at("/Zone")->transform().localPosition = {5, 5, 5};
    rt->time().setTimeScale(0, "test");
    at("/Mover")->transform().localPosition = {5, 5, 5};  // into the zone while paused
    // Counted in frames rather than steps, since no physics step runs at time scale 0. The crate's
    // height can then be compared exactly instead of with a tolerance.
    frames(60);
    EXPECT_EQ(physics->stepCount(), 0u);
    EXPECT_EQ(y("/Crate"), 3.0f);
    EXPECT_TRUE(contactLog().empty());

    rt->time().setTimeScale(1, "test");
    // The crate falls 2.5 m, from 3 to 0.5, in about sqrt(2 * 2.5 / 9.81) = 0.71 s or 36 steps.
    // 100 steps leave it time to settle, and put the landing well after the trigger events of the
    // first step.
    steps(100);
    EXPECT_NEAR(y("/Crate"), 0.5f, 0.02f);
    ASSERT_EQ(contactLog().size(), 4u) << "each contact once";
    EXPECT_EQ(Log(contactLog().begin(), contactLog().begin() + 2), (Log{"Zone enter Mover", "Mover enter Zone"}))
        << "the trigger at the first step after the pause, trigger side first";
    Log hits(contactLog().begin() + 2, contactLog().end());
    // Sorted because the test does not fix which side of a solid contact hears of it first, unlike
    // the trigger pair above.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (Log{"Crate hit Ground", "Ground hit Crate"}));
    const Collision& hit = comp<ContactRecorder>("/Crate")->last;
    EXPECT_EQ(hit.collider, comp<Collider>("/Ground"));
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
    EXPECT_GT(hit.normal.y, 0.9f) << "points from the ground towards the crate";
    EXPECT_GT(hit.impulse, 0.0f);
    // The same contact seen from the other side: the ground has no body of its own but is told of
    // the crate's.
    EXPECT_EQ(comp<ContactRecorder>("/Ground")->last.rigidbody, comp<Rigidbody>("/Crate"));
}

TEST_F(PhysicsComponents, CastsSkipTriggersInactiveAndDisabledCollidersAndHonourLayerMasks) {
    // Along +z from the origin: hidden (inactive) at 3, disabled at 4, glass (trigger) at 5,
    // target (layer 8, kinematic body) spanning 6.5..7.5, wall (layer 0) spanning 9.5..10.5.
    load(R"(
        {"name": "Hidden", "active": false, "position": [0, 0, 3], "components": [{"type": "BoxCollider"}]},
        {"name": "Disabled", "position": [0, 0, 4], "components": [{"type": "BoxCollider", "enabled": false}]},
        {"name": "Glass", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [10, 10, 0.1]}}]},
        {"name": "Target", "layer": 8, "position": [0, 0, 7], "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "BoxCollider"}]},
        {"name": "Wall", "position": [0, 0, 10], "components": [
            {"type": "BoxCollider", "fields": {"size": [10, 10, 1]}}]})");
    steps(1);
    enum Kind { Ray, Line, Sphere };
    // One table serves three kinds of query. `dirOrEnd` is a direction for Ray and Sphere but an
    // end point for Line, which also ignores `maxDistance`. `distance` is not read when `expected`
    // is null.
    struct Case {
        const char* name;
        Kind kind;
        Vec3 origin, dirOrEnd;
        float maxDistance;
        uint32_t mask;
        const char* expected;  // object hit, or nullptr
        float distance;
    };
    constexpr float inf = INFINITY;
    // A mask has one bit per layer, so `not8` keeps every layer except 8 and `only8` keeps that
    // one alone.
    const uint32_t all = kAllLayers, not8 = ~(1u << 8), only8 = 1u << 8;
    const Case cases[] = {
        {"ray, every layer", Ray, {0, 0, 0}, {0, 0, 1}, inf, all, "Target", 6.5f},
        {"ray, layer 8 masked out", Ray, {0, 0, 0}, {0, 0, 1}, inf, not8, "Wall", 9.5f},
        {"ray, only layer 8", Ray, {0, 0, 0}, {0, 0, 1}, inf, only8, "Target", 6.5f},
        {"ray, a layer nobody is on", Ray, {0, 0, 0}, {0, 0, 1}, inf, 1u << 3, nullptr, 0},
        {"ray, too short", Ray, {0, 0, 0}, {0, 0, 1}, 6.0f, all, nullptr, 0},
        {"ray, beside the target", Ray, {0.8f, 0, 0}, {0, 0, 1}, inf, all, "Wall", 9.5f},
        {"ray, zero direction", Ray, {0, 0, 0}, {0, 0, 0}, inf, all, nullptr, 0},
        {"line from behind the wall", Line, {0, 0, 20}, {0, 0, 0}, 0, all, "Wall", 9.5f},
        {"line stopping in front of the target", Line, {0, 0, 0}, {0, 0, 6}, 0, all, nullptr, 0},
        // The sphere (r 0.4) meets the target's front edge at x 0.5 first: 6.5 - sqrt(0.4^2 - 0.3^2).
        {"sphere beside the target", Sphere, {0.8f, 0, 0}, {0, 0, 1}, inf, all, "Target", 6.2354f},
        {"sphere beside the target, layer 8 masked out", Sphere, {0.8f, 0, 0}, {0, 0, 1}, inf, not8, "Wall", 9.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // All sphere casts use radius 0.4. The distance is how far the centre travels, so the
        // wall's face at 9.5 is met at 9.5 - 0.4 = 9.1.
        bool found = c.kind == Ray    ? Physics::Raycast(*rt, c.origin, c.dirOrEnd, hit, c.maxDistance, c.mask)
                     : c.kind == Line ? Physics::Linecast(*rt, c.origin, c.dirOrEnd, hit, c.mask)
                                      : Physics::SphereCast(*rt, c.origin, 0.4f, c.dirOrEnd, hit, c.maxDistance, c.mask);
        // `hit` is read here only if something was found, to name the unwanted object in the
        // failure message.
        if (!c.expected) {
            EXPECT_FALSE(found) << (found ? hit.gameObject->name : "");
            continue;
        }
        // Must be an ASSERT: the lines below follow hit.gameObject, which is only filled in by a
        // successful cast.
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.gameObject->name, c.expected);
        EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
        EXPECT_EQ(hit.transform, &hit.gameObject->transform());
        // Holds for the wall too, where both sides are null because it has no body.
        EXPECT_EQ(hit.rigidbody, hit.gameObject->GetComponent<Rigidbody>());
        EXPECT_NEAR(hit.distance, c.distance, 0.05f);
    }
    EXPECT_TRUE(logged("Physics.Raycast")) << "the zero direction is reported";

    std::vector<std::string> names;
    // The names are compared in the order returned, nearest first. The glass at z = 5 must be
    // missing here as well, although the ray goes right through it.
    for (const RaycastHit& h : Physics::RaycastAll(*rt, {0, 0, 0}, {0, 0, 1})) names.push_back(h.gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Target", "Wall"}));
    EXPECT_TRUE(Physics::OverlapSphere(*rt, {0, 0, 5}, 0.2f).empty()) << "only the glass trigger is there";
    // Reaches from z 5.4 to 6.6: 0.1 m into the target's front face at 6.5 and clear of the glass,
    // which ends at 5.05.
    auto near = Physics::OverlapSphere(*rt, {0, 0, 6}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], comp<Collider>("/Target"));
    EXPECT_TRUE(Physics::OverlapSphere(*rt, {0, 0, 6}, 0.6f, not8).empty());
}

// Late and Control start at rest height on the same ground and differ only in the ignore call.
// Control thus shows that the wish belongs to one pair of colliders and does not switch the ground
// off for others.
TEST_F(PhysicsComponents, IgnoredPairStopsCollidingAlsoWhenWishedBeforeTheColliderJoined) {
    load(std::string(kGroundAndCrate) + R"(,
        {"name": "Late", "active": false, "position": [3, 0.5, 0], "components": [
            {"type": "Rigidbody"}, {"type": "BoxCollider"}]},
        {"name": "Control", "position": [-3, 0.5, 0], "components": [
            {"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
    // Lets the crate land first, so the call below has to release a contact that already exists,
    // not merely prevent a new one.
    steps(100);
    ASSERT_NEAR(y("/Crate"), 0.5f, 0.02f) << "resting on the ground";
    Collider& ground = *comp<Collider>("/Ground");
    Physics::IgnoreCollision(*comp<Collider>("/Crate"), ground);
    Physics::IgnoreCollision(*at("/Late")->GetComponent<Collider>(), ground);  // not in the world yet
    // Asked with the two colliders swapped compared with the call that set it: the pair has no
    // order.
    EXPECT_TRUE(Physics::GetIgnoreCollision(ground, *comp<Collider>("/Crate")));
    at("/Late")->SetActive(true);
    // 40 steps are 0.8 s, enough to fall about 3.1 m. From 0.5 that ends near -2.6, far past the
    // -1 limit.
    steps(40);
    EXPECT_LT(y("/Crate"), -1.0f) << "fell through the ground";
    EXPECT_LT(y("/Late"), -1.0f) << "the wish applied when it joined";
    EXPECT_NEAR(y("/Control"), 0.5f, 0.02f) << "other pairs still collide";
}

TEST_F(PhysicsComponents, BodySwitchedToDynamicFallsAndTakesAnImpulse) {
    load(R"({"name": "Box", "position": [0, 10, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "mass": 2}}, {"type": "BoxCollider"}]})");
    Rigidbody& rb = *comp<Rigidbody>("/Box");
    steps(10);
    EXPECT_EQ(y("/Box"), 10.0f) << "kinematic: held by its transform";
    rb.setKinematic(false);
    // v = -9.81 * 0.2 = -1.96 m/s after ten steps. The setter has to act before the first of them,
    // or the speed would fall short by a step's worth, about 0.2 m/s.
    steps(10);
    EXPECT_LT(y("/Box"), 10.0f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f, 0.05f) << "0.2 s of free fall";
    // Read just before the impulse so that only its own share is measured. No step lies between
    // the two readings: an impulse changes the velocity at once.
    const Vec3 before = rb.velocity();
    rb.AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().x - before.x, 2.0f, 1e-4f) << "4 N*s on 2 kg";

    rb.isKinematic = true;  // the field, not the setter: applies at the next step
    steps(1);
    // Taken after the step that applies the switch, because until then the body is still a falling
    // one. From here on the height must not change at all, hence the exact comparison.
    const float heldAt = y("/Box");
    steps(10);
    EXPECT_EQ(y("/Box"), heldAt);
    EXPECT_EQ(rb.velocity(), Vec3{});
}

// Gravity is off, so the pushed velocity is the only thing measured. The four modes differ in two
// ways: whether the mass of 2 kg divides the vector, and whether the vector is multiplied by the
// step length of 0.02 s.
TEST_F(PhysicsComponents, ForceModesChangeVelocityByTheirOwnRule) {
    load(R"({"name": "Box", "components": [
        {"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false}}, {"type": "BoxCollider"}]})");
    Rigidbody& rb = *comp<Rigidbody>("/Box");
    struct Case {
        ForceMode mode;
        float x;         // vector along +x
        bool overAStep;  // Force and Acceleration act during the next step
        float dv;        // m/s expected
    };
    const Case cases[] = {
        {ForceMode::Impulse, 4, false, 2.0f},          // J / m
        {ForceMode::VelocityChange, 4, false, 4.0f},   // as given
        {ForceMode::Force, 100, true, 1.0f},           // F dt / m = 100 * 0.02 / 2
        {ForceMode::Acceleration, 10, true, 0.2f},     // a dt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Starts each case from rest, so `dv` can be compared with the velocity itself and no push
        // from the case before carries over.
        rb.setVelocity({});
        steps(1);
        rb.AddForce({c.x, 0, 0}, c.mode);
        // Force and Acceleration show no change until a step has run. The other two are checked
        // without one, which proves that they act immediately.
        if (c.overAStep) steps(1);
        EXPECT_NEAR(rb.velocity().x, c.dv, 1e-3f);
    }
}

// The ball sits under a parent at x = 10, so its world and local positions differ. A pose written
// back in the wrong space would show up as 13 in localPosition or 3 in position.
TEST_F(PhysicsComponents, DynamicBodyMovesItsObjectAndFollowsGameCodeTeleports) {
    load(R"({"name": "Holder", "position": [10, 0, 0], "components": [], "children": [
        {"name": "Ball", "components": [
            {"type": "Rigidbody", "fields": {"useGravity": false, "angularDrag": 0}}, {"type": "SphereCollider"}]}]})");
    Rigidbody& rb = *comp<Rigidbody>("/Holder/Ball");
    rb.setVelocity({3, 0, 0});
    // Degrees per second: 90 for 1 s gives the quarter turn checked below. The angular drag of 0
    // in the scene keeps the spin from slowing.
    rb.setAngularVelocity({0, 90, 0});
    steps(50);  // 1 s
    Transform& t = at("/Holder/Ball")->transform();
    EXPECT_NEAR(t.position().x, 13.0f, 0.01f);
    EXPECT_NEAR(t.localPosition.x, 3.0f, 0.01f) << "written as a world pose under the parent";
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 0.5f);
    // A world position, set while the body is moving. The body must take it over, not overwrite it
    // with its old pose in the next step. It then travels on at 3 m/s from x = 0.
    t.setPosition({0, 5, 0});
    steps(50);
    EXPECT_NEAR(t.position().x, 3.0f, 0.01f) << "teleported, velocity kept";
    EXPECT_NEAR(t.position().y, 5.0f, 1e-3f);
}

// The zone's handler runs first and acts on one of the two objects while the mover's own enter
// event is still due. The expected logs show the difference: after a destroy that second event
// still arrives, after a deactivation it does not.
TEST_F(PhysicsComponents, HandlersMayDestroyOrDeactivateEitherSideOfATrigger) {
    struct Case {
        const char* action;
        Log expected;
    };
    const Case cases[] = {
        {"destroyOther", {"Zone enter Mover", "Mover enter Zone"}},
        {"destroySelf", {"Zone enter Mover", "Mover enter Zone"}},
        {"deactivateOther", {"Zone enter Mover"}},  // the mover's components are no longer live
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        contactLog().clear();
        load(kZoneAndMover);
        comp<ContactRecorder>("/Zone")->onEnter = c.action;
        // 100 steps carry the mover from -5 to 5, right across the zone. If both sides were still
        // there, the exits would be in the log.
        sweep(0.1f, 100);
        EXPECT_EQ(contactLog(), c.expected) << "no exits: a collider leaving the world ends its overlaps silently";
    }

    // Destroyed from outside while inside; a newcomer is reported as usual afterwards.
    contactLog().clear();
    load(kZoneAndMover);
    sweep(0.1f, 50);
    rt->Destroy(at("/Mover"));
    steps(5);
    // Created at the origin, so it is inside the zone from the start. It has no ContactRecorder,
    // which is why only the zone's line is added for it.
    GameObject* second = rt->CreateObject("Second");
    second->AddComponent<Rigidbody>()->setKinematic(true);
    second->AddComponent<BoxCollider>();
    steps(2);
    EXPECT_EQ(contactLog(), (Log{"Zone enter Mover", "Mover enter Zone", "Zone enter Second"}));
}

// Faulty values are reported and handled in different ways: an unusable size keeps the collider
// out of the world until it is corrected, while a bad mass or layer is replaced by a fallback and
// the component goes on working.
TEST_F(PhysicsComponents, ScaleCentreAndSizeFollowTheObjectAndABadShapeIsReportedNotFatal) {
    load(R"(
        {"name": "Wide", "position": [0, 0, 5], "scale": [4, 1, 1], "components": [{"type": "BoxCollider"}]},
        {"name": "High", "position": [20, 0, 0], "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 2, 0]}}]},
        {"name": "Bad", "position": [0, 0, -5], "components": [
            {"type": "BoxCollider", "fields": {"size": [0, 1, 1]}},
            {"type": "Rigidbody", "fields": {"mass": -1}}]})");
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(*rt, {1.8f, 0, 0}, {0, 0, 1}, hit)) << "x scale 4 makes it 4 m wide";
    ASSERT_TRUE(Physics::Raycast(*rt, {20, 10, 0}, {0, -1, 0}, hit));
    // The centre is at y = 0 + 2 and half the height is 0.5, so the ray from above stops at 2.5.
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f) << "the centre offset lifts the box";
    // Bounds hold a centre and half sizes: a 1 m box scaled by 4 in x reaches 2 m to either side.
    EXPECT_EQ(comp<Collider>("/Wide")->bounds(), (Bounds{{0, 0, 5}, {2, 0.5f, 0.5f}}));

    EXPECT_FALSE(comp<Collider>("/Bad")->isInWorld());
    EXPECT_TRUE(logged("BoxCollider on /Bad: size times scale must be finite and > 0 on every axis (got [0, 1, 1])"));
    comp<BoxCollider>("/Bad")->size = {1, 1, 1};
    steps(1);
    EXPECT_TRUE(comp<Collider>("/Bad")->isInWorld()) << "joins once the size is fixed";
    EXPECT_TRUE(logged("Rigidbody on /Bad: mass must be a finite number of kg > 0 (got -1); using 1 kg"));

    at("/High")->layer = 40;  // scene data refuses it; game code can still set it
    steps(1);
    EXPECT_TRUE(logged("BoxCollider on /High: layer 40 is outside 0..31; the collider uses layer 0"));
    // The mask admits layer 0 alone, so a hit proves that the fallback layer is really in use and
    // not just mentioned in the log.
    EXPECT_TRUE(Physics::Raycast(*rt, {20, 10, 0}, {0, -1, 0}, hit, INFINITY, 1u << 0));

    // At scale 1 the box ends at x = 0.5, so the same ray at 1.8 that hit it before now passes by.
    at("/Wide")->transform().localScale = {1, 1, 1};
    steps(1);
    EXPECT_FALSE(Physics::Raycast(*rt, {1.8f, 0, 0}, {0, 0, 1}, hit)) << "the shape was rebuilt at scale 1";
}

TEST_F(PhysicsComponents, AStationaryColliderIsPlacedOnceAndAnewWhenEnabledAgainOrGivenABody) {
    load(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]})");
    // Looks straight down from 10 m above the given point. Where the car is absent the ray hits
    // the ground or nothing, so the name check is needed to tell these cases apart.
    auto struck = [&](Vec3 at) {
        RaycastHit hit;
        return Physics::Raycast(*rt, at + Vec3{0, 10, 0}, {0, -1, 0}, hit) && hit.gameObject->name == "Car";
    };
    GameObject* car = rt->CreateObject("Car");
    auto* box = car->AddComponent<BoxCollider>();
    // Set after the collider has joined at the origin. The position assigned next must still
    // count, as it is in place before the first step.
    box->stationary = true;
    car->transform().localPosition = {5, 0.5f, 0};  // placed by spawn code after joining
    steps(1);
    EXPECT_TRUE(struck({5, 0, 0})) << "the first step places it where its object is";

    car->transform().localPosition = {-5, 0.5f, 0};
    steps(2);
    EXPECT_TRUE(struck({5, 0, 0})) << "a later move is not looked at";
    // Off and on with no step in between is enough to have the collider placed again.
    box->setEnabled(false);
    box->setEnabled(true);
    steps(1);
    EXPECT_TRUE(struck({-5, 0, 0})) << "enabled again, it is placed anew";
    EXPECT_FALSE(struck({5, 0, 0}));

    car->AddComponent<Rigidbody>()->setKinematic(true);
    steps(1);
    // The stops are at least 2 m apart and the car reaches only 0.5 m from its centre, so a hit at
    // x cannot come from the place before.
    for (float x : {-2.0f, 1.0f, 3.0f}) {
        car->transform().localPosition.x = x;
        steps(1);
        EXPECT_TRUE(struck({x, 0, 0})) << "a body's collider moves with it, stationary or not: x " << x;
    }
}

// The mover stops at the zone's centre, so neither enlarging the zone nor doubling the mover parts
// them. Replacing a shape must carry the known overlap over, or game code would see a false exit
// followed by a second enter.
TEST_F(PhysicsComponents, RebuildingAShapeKeepsItsOverlapsWithoutNewEvents) {
    load(kZoneAndMover);
    sweep(0.1f, 50);
    ASSERT_EQ(contactLog().size(), 2u);
    comp<BoxCollider>("/Zone")->size = {3, 3, 3};
    steps(3);
    at("/Mover")->transform().localScale = {2, 2, 2};
    steps(3);
    EXPECT_EQ(contactLog().size(), 2u) << "still inside: no exit, no second enter";
    // Shrinking alone would leave the zone inside the mover, so it is lifted as well. The mover is
    // 1 m wide by now and ends at y = 0.5, far below the zone at 3.
    comp<BoxCollider>("/Zone")->size = {0.1f, 0.1f, 0.1f};
    at("/Zone")->transform().localPosition = {0, 3, 0};
    steps(2);
    EXPECT_EQ(contactLog(), (Log{"Zone enter Mover", "Mover enter Zone", "Zone exit Mover", "Mover exit Zone"}))
        << "shrunk away: the exit is real";
}

TEST_F(PhysicsComponents, KinematicBodyPlacedBySpawnCodeBeforeItsFirstStepPushesNothing) {
    load(kGroundAndCrate);
    steps(100);
    ASSERT_NEAR(y("/Crate"), 0.5f, 0.02f);
    GameObject* door = rt->CreateObject("Door");
    // Joins the world 10 m away on purpose. Treated as motion, the later assignment would be 9.05
    // m in one 0.02 s step, about 450 m/s; before the first step it must count as placement.
    door->transform().localPosition = {10, 0.5f, 0};
    door->AddComponent<Rigidbody>()->setKinematic(true);
    door->AddComponent<BoxCollider>();
    door->transform().localPosition = {0.95f, 0.5f, 0};  // 5 cm into the crate's side
    steps(20);
    // Easing out of a 5 cm overlap moves the crate about that far, so -0.2 leaves room for it
    // while a real blow would carry the crate beyond.
    EXPECT_GT(at("/Crate")->transform().position().x, -0.2f) << "only eased out of the overlap, not hit at 450 m/s";
}

// The body's own object has no collider, so every hit comes from a child. `hit.gameObject` then
// names the child while `hit.rigidbody` names the body above it.
TEST_F(PhysicsComponents, ChildCollidersOfABodyFollowTheirTransformsAndReportTheBody) {
    load(R"({"name": "Npc", "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}], "children": [
        {"name": "Head", "position": [0, 1.7, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.15}}]},
        {"name": "Torso", "position": [0, 1.2, 0], "components": [
            {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 0.8}}]}]})");
    Rigidbody* body = comp<Rigidbody>("/Npc");
    EXPECT_EQ(body->simulatedCollider(), nullptr) << "no collider on the body's own object";
    at("/Npc")->transform().localPosition = {5, 0, 0};
    steps(1);
    RaycastHit hit;
    // At y = 1.7 only the head, 1.55 to 1.85, is in the way. The torso capsule ends at 1.2 + 0.4 =
    // 1.6, so the two rays cannot mistake one for the other.
    ASSERT_TRUE(Physics::Raycast(*rt, {5, 1.7f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject->name, "Head");
    EXPECT_EQ(hit.rigidbody, body);
    EXPECT_EQ(comp<Collider>("/Npc/Head")->attachedRigidbody(), body);
    ASSERT_TRUE(Physics::Raycast(*rt, {5, 1.2f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject->name, "Torso");
    body->setEnabled(false);
    // Cast with no step after the body is disabled: the head stays in the world and loses its body
    // right away.
    ASSERT_TRUE(Physics::Raycast(*rt, {5, 1.7f, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody, nullptr) << "without the body the head is a static collider";
}

TEST_F(PhysicsComponents, SystemsComeWithEveryHostAndCanBeInstalledLateOnABareRuntime) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "Wall", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]})");
    // Starts the bare runtime instead of using load(), so the wall is live before any physics
    // system exists to take it in.
    start("S");  // no systems yet
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(*rt, {0, 0, 0}, {0, 0, 1}, hit)) << "no physics system: nothing to hit";
    PhysicsSystem& p = PhysicsSystem::install(*rt);
    // A second install must return the existing system; a new one would leave `p` and the
    // colliders it holds behind.
    EXPECT_EQ(&PhysicsSystem::install(*rt), &p);
    // Counted without a step: install itself takes in the wall that was already live.
    EXPECT_EQ(p.colliderCount(), 1u) << "live colliders join on install";
    EXPECT_TRUE(Physics::Raycast(*rt, {0, 0, 0}, {0, 0, 1}, hit));

    HostOptions o;
    o.dataDir = dir.path();
    o.profileDir = dir.path() / "profile";
    o.memoryStore = true;
    // A separate host over the same data folder. Nothing is installed by hand here, so both
    // systems must come from the host itself.
    GameHost host(o);
    EXPECT_NE(host.system<PhysicsSystem>(), nullptr);
    EXPECT_NE(host.system<NavigationSystem>(), nullptr);
}

}  // namespace
}  // namespace scope::test
