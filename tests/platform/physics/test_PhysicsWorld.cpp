/*
 * Drives a PhysicsWorld through small hand-built scenes and compares triggers, queries, body
 * motion and handle behaviour with values worked out from the geometry. Descriptors go into
 * addCollider, which makes a static collider; addBody then makes it kinematic or dynamic, and
 * step() advances the world by a fixed time. Trigger and collision events describe the latest step
 * only, so tests that count them read the lists after each step. Table-driven tests build a fresh
 * world per row where rows change the scene, and share one where rows only query it or must be
 * rejected.
 */
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace scope {
namespace {

// 50 steps make one second. Step counts expected further down, such as landing near step 35 or 50
// steps for one second of drag, hold for this value only.
constexpr float kDt = 0.02f;

// Leaves the collider enabled, solid and on layer 0; callers change those fields before adding it.
// The user value comes back in hits and events, where the tests use it to tell colliders apart.
ColliderDesc boxDesc(Vec3 position, Vec3 halfExtents, uint64_t user = 0) {
    ColliderDesc d;
    d.shape = ColliderShape::box(halfExtents);
    d.position = position;
    d.userData = user;
    return d;
}

ColliderDesc sphereDesc(Vec3 position, float radius, uint64_t user = 0) {
    ColliderDesc d;
    d.shape = ColliderShape::sphere(radius);
    d.position = position;
    d.userData = user;
    return d;
}

RigidBodyDesc dynamicBody(float mass = 1.0f) {
    RigidBodyDesc b;
    b.type = BodyType::Dynamic;
    b.mass = mass;
    return b;
}

RigidBodyDesc kinematicBody() {
    RigidBodyDesc b;
    b.type = BodyType::Kinematic;
    return b;
}

// Counts one phase in the events of the latest step only, so callers add it up after each step.
// The comparison gives a bool that adds 0 or 1.
int countTrigger(const PhysicsWorld& w, TriggerEvent::Phase phase) {
    int n = 0;
    for (const auto& e : w.triggerEvents()) n += e.phase == phase;
    return n;
}

// A static 20 x 1 x 20 slab whose top face is y = 0.
ColliderId addGround(PhysicsWorld& w, Vec3 centre = {0, -0.5f, 0}) {
    return w.addCollider(boxDesc(centre, {10, 0.5f, 10}, 1000));
}

// --- triggers ----------------------------------------------------------------------------

TEST(PhysicsTrigger, KinematicPassReportsOneEnterAndOneExitAtTheExactSteps) {
    // Every moving shape is 0.25 m deep along x; the resting box is 1 m deep.
    struct Case {
        const char* name;
        ColliderShape moving;
        bool movingIsTrigger;  // otherwise the resting box is the trigger
    };
    const Case cases[] = {
        {"sphere through trigger box", ColliderShape::sphere(0.25f), false},
        {"box through trigger box", ColliderShape::box({0.25f, 0.25f, 0.25f}), false},
        {"capsule through trigger box", ColliderShape::capsule(0.25f, 1.5f), false},
        {"trigger sphere over static box", ColliderShape::sphere(0.25f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        ColliderDesc still = boxDesc({0, 0, 0}, {1, 1, 1}, 7);
        still.isTrigger = !c.movingIsTrigger;
        ColliderId resting = w.addCollider(still);
        ColliderDesc md;
        md.shape = c.moving;
        md.position = {-5, 0, 0};
        md.userData = 8;
        md.isTrigger = c.movingIsTrigger;
        ColliderId mover = w.addCollider(md);
        // The mover needs a body even when it is the trigger: two static colliders overlapping
        // report nothing, as a later test checks.
        w.addBody(mover, kinematicBody());
        const ColliderId trigger = c.movingIsTrigger ? mover : resting;
        const ColliderId other = c.movingIsTrigger ? resting : mover;

        int enterStep = -1, exitStep = -1, enters = 0, exits = 0;
        for (int k = 0; k <= 100; ++k) {
            // Position is computed from k, not summed up, so rounding does not build up. Contact
            // starts at |x| = 1 + 0.25 = 1.25, midway between the samples 1.2 and 1.3, so small
            // float errors cannot move the enter or exit to another step.
            float x = -5.0f + 0.1f * float(k);
            ASSERT_TRUE(w.setTransform(mover, {x, 0, 0}, Quat::identity()));
            w.step(kDt);
            for (const auto& e : w.triggerEvents()) {
                EXPECT_EQ(e.trigger, trigger);
                EXPECT_EQ(e.other, other);
                EXPECT_EQ(e.triggerUserData, *w.userData(trigger));
                EXPECT_EQ(e.otherUserData, *w.userData(other));
                if (e.phase == TriggerEvent::Phase::Enter) {
                    ++enters;
                    enterStep = k;
                } else {
                    ++exits;
                    exitStep = k;
                }
            }
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
        // Surfaces first overlap at x = -1.2 (k = 38) and separate at x = 1.3 (k = 63).
        EXPECT_EQ(enterStep, 38);
        EXPECT_EQ(exitStep, 63);
        EXPECT_TRUE(w.collisionEvents().empty());
    }
}

TEST(PhysicsTrigger, RemovingOrDisablingAnOverlappingColliderReportsExit) {
    PhysicsWorld w;
    ColliderDesc trig = boxDesc({0, 0, 0}, {2, 2, 2});
    trig.isTrigger = true;
    ColliderId trigger = w.addCollider(trig);
    ColliderId a = w.addCollider(sphereDesc({0, 0, 0}, 0.5f, 1));
    // Both spheres lie wholly inside the trigger: this one reaches x = 1.5 and the trigger ends at
    // x = 2. The exits below therefore come from the disable and remove calls, not from movement.
    ColliderId b = w.addCollider(sphereDesc({1, 0, 0}, 0.5f, 2));
    w.addBody(a, kinematicBody());
    w.addBody(b, kinematicBody());
    w.step(kDt);
    EXPECT_EQ(countTrigger(w, TriggerEvent::Phase::Enter), 2);

    // Disable: exit now, enter again once re-enabled, nothing while disabled.
    w.setEnabled(a, false);
    w.step(kDt);
    // The exit is read from the events of the step after setEnabled. ASSERT stops the test here if
    // the list is empty, since the next lines index element 0.
    ASSERT_EQ(w.triggerEvents().size(), 1u);
    EXPECT_EQ(w.triggerEvents()[0].phase, TriggerEvent::Phase::Exit);
    EXPECT_EQ(w.triggerEvents()[0].other, a);
    w.step(kDt);
    EXPECT_TRUE(w.triggerEvents().empty());
    w.setEnabled(a, true);
    w.step(kDt);
    ASSERT_EQ(w.triggerEvents().size(), 1u);
    EXPECT_EQ(w.triggerEvents()[0].phase, TriggerEvent::Phase::Enter);

    // Remove: the exit carries the now stale id and the user value.
    w.removeCollider(b);
    w.step(kDt);
    ASSERT_EQ(w.triggerEvents().size(), 1u);
    const TriggerEvent& e = w.triggerEvents()[0];
    EXPECT_EQ(e.phase, TriggerEvent::Phase::Exit);
    EXPECT_EQ(e.trigger, trigger);
    EXPECT_EQ(e.other, b);
    // The collider is already gone, so userData(b) would be empty; the value has to travel in the
    // event for a receiver to know what left.
    EXPECT_EQ(e.otherUserData, 2u);
    EXPECT_FALSE(w.contains(e.other));

    // Removing the trigger itself ends the remaining overlap.
    w.removeCollider(trigger);
    w.step(kDt);
    ASSERT_EQ(w.triggerEvents().size(), 1u);
    EXPECT_EQ(w.triggerEvents()[0].phase, TriggerEvent::Phase::Exit);
    EXPECT_EQ(w.triggerEvents()[0].other, a);
}

TEST(PhysicsTrigger, StaticCollidersInsideAStaticTriggerReportNothing) {
    PhysicsWorld w;
    ColliderDesc trig = boxDesc({0, 0, 0}, {2, 2, 2});
    trig.isTrigger = true;
    w.addCollider(trig);
    w.addCollider(boxDesc({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    for (int i = 0; i < 5; ++i) {
        w.step(kDt);
        EXPECT_TRUE(w.triggerEvents().empty());
    }
}

TEST(PhysicsTrigger, DynamicBodyFallingThroughTriggerEntersAndExitsOnce) {
    PhysicsWorld w;
    ColliderDesc trig = boxDesc({0, 3, 0}, {1, 0.5f, 1});
    trig.isTrigger = true;
    w.addCollider(trig);
    addGround(w);
    ColliderId box = w.addCollider(boxDesc({0, 6, 0}, {0.25f, 0.25f, 0.25f}));
    w.addBody(box, dynamicBody());
    int enters = 0, exits = 0, collisions = 0;
    // 150 steps are 3 s. The box's underside starts at y = 5.75 and reaches the ground after about
    // 1.1 s, having crossed the trigger between y = 3.5 and 2.5; the rest of the time gives a
    // bounce or a repeated event the chance to show.
    for (int i = 0; i < 150; ++i) {
        w.step(kDt);
        enters += countTrigger(w, TriggerEvent::Phase::Enter);
        exits += countTrigger(w, TriggerEvent::Phase::Exit);
        // Both phases are counted, so a total of 1 also means that the box never lost contact
        // after landing.
        collisions += int(w.collisionEvents().size());
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(collisions, 1);  // with the ground only: the trigger never collides
}

// --- queries -----------------------------------------------------------------------------

// Along +z from the origin: a trigger at z = 2, a solid box on layer 3 at z = 5, a solid box on
// layer 5 at z = 10 and a disabled solid box at z = 1.
class PhysicsCastScene : public ::testing::Test {
protected:
    // The disabled box (near face z = 0.8) and the trigger (z = 1.5) stand in front of the solids,
    // so a cast that forgets either rule reports a nearer hit than 4.5. User values 3 and 5 repeat
    // the layer numbers.
    void SetUp() override {
        ColliderDesc trig = boxDesc({0, 0, 2}, {1, 1, 0.5f});
        trig.isTrigger = true;
        trigger = w.addCollider(trig);
        ColliderDesc a = boxDesc({0, 0, 5}, {1, 1, 0.5f}, 3);
        a.layer = 3;
        layer3 = w.addCollider(a);
        ColliderDesc b = boxDesc({0, 0, 10}, {1, 1, 0.5f}, 5);
        b.layer = 5;
        layer5 = w.addCollider(b);
        ColliderDesc off = boxDesc({0, 0, 1}, {1, 1, 0.2f});
        off.enabled = false;
        disabled = w.addCollider(off);
        w.step(kDt);
    }
    PhysicsWorld w;
    ColliderId trigger, layer3, layer5, disabled;
};

TEST_F(PhysicsCastScene, CastsSkipTriggersAndDisabledCollidersAndRespectLayerMasks) {
    using Cast = std::function<std::optional<PhysicsHit>(uint32_t mask)>;
    const Vec3 o{0, 0, 0}, fwd{0, 0, 1};
    // Wraps the four queries in one signature so that every mask row runs against each of them.
    // raycastAll is cut down to its first entry, which must be the nearest.
    const std::vector<std::pair<const char*, Cast>> casts = {
        {"raycast", [&](uint32_t m) { return w.raycast(o, fwd, 50, m); }},
        {"linecast", [&](uint32_t m) { return w.linecast(o, {0, 0, 50}, m); }},
        {"sphereCast", [&](uint32_t m) { return w.sphereCast(o, 0.25f, fwd, 50, m); }},
        {"raycastAll", [&](uint32_t m) -> std::optional<PhysicsHit> {
             auto all = w.raycastAll(o, fwd, 50, m);
             if (all.empty()) return std::nullopt;
             return all.front();
         }},
    };
    struct Case {
        const char* name;
        uint32_t mask;
        const ColliderId* expected;  // nullptr: no hit
        float nearFace;
    };
    const Case cases[] = {
        {"all layers", PhysicsWorld::kAllLayers, &layer3, 4.5f},
        {"layer 0 only (trigger and disabled box live there)", 1u << 0, nullptr, 0},
        {"without layer 3", ~(1u << 3), &layer5, 9.5f},
        {"layer 5 only", 1u << 5, &layer5, 9.5f},
        {"no layers", 0u, nullptr, 0},
    };
    for (const auto& [castName, cast] : casts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(castName) + ", " + c.name);
            auto hit = cast(c.mask);
            if (!c.expected) {
                EXPECT_FALSE(hit.has_value());
                continue;
            }
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->collider, *c.expected);
            EXPECT_FALSE(hit->body.isSet());
            // A sphere's centre stops one radius short of the face.
            float expect = std::string(castName) == "sphereCast" ? c.nearFace - 0.25f : c.nearFace;
            EXPECT_NEAR(hit->distance, expect, 0.01f);
            EXPECT_NEAR(hit->point.z, c.nearFace, 0.01f);
            EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
        }
    }
}

TEST_F(PhysicsCastScene, RaycastAllListsEachSolidColliderOnceByDistance) {
    // From z = -1 the near faces at 4.5 and 9.5 are 5.5 and 10.5 m away. The ray also crosses the
    // disabled box and the trigger, so a size of 2 shows that both are left out.
    auto all = w.raycastAll({0, 0, -1}, {0, 0, 1});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, layer3);
    EXPECT_EQ(all[1].collider, layer5);
    EXPECT_NEAR(all[0].distance, 5.5f, 0.01f);
    EXPECT_NEAR(all[1].distance, 10.5f, 0.01f);
    EXPECT_EQ(all[0].userData, 3u);
}

TEST_F(PhysicsCastScene, OverlapSphereFindsSolidsOnly) {
    // The sphere covers z = -1.5 to 5.5. It also contains the disabled box, which must not be
    // listed; the layer 5 box starts at 9.5, out of reach for the masked call below.
    auto inside = w.overlapSphere({0, 0, 2}, 3.5f);  // reaches the trigger and layer 3
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0], layer3);
    EXPECT_TRUE(w.overlapSphere({0, 0, 2}, 3.5f, 1u << 5).empty());
    EXPECT_TRUE(w.overlapSphere({0, 0, 7.5f}, 1.0f).empty());  // gap between the boxes
}

TEST(PhysicsQuery, SphereCastHitsAThinPoleARayMisses) {
    PhysicsWorld w;
    // A 2 cm pole standing 0.3 m to the side of the cast line.
    ColliderId pole = w.addCollider(boxDesc({0.3f, 0, 5}, {0.01f, 2, 0.01f}));
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 1}, 20).has_value());
    auto hit = w.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, pole);
    // Centre stops when the sphere touches the pole's near edge at x = 0.29, z = 4.99.
    float expected = 4.99f - std::sqrt(0.5f * 0.5f - 0.29f * 0.29f);
    // The root is about 0.407, which puts the centre at z = 4.58 on contact. Using 4.99 - 0.5 =
    // 4.49 would be right only for a pole straight ahead.
    EXPECT_NEAR(hit->distance, expected, 0.02f);
    EXPECT_FALSE(w.sphereCast({0, 0, 0}, 0.1f, {0, 0, 1}, 20).has_value());
}

TEST(PhysicsQuery, CastsStartingInsideAColliderPassThroughIt) {
    PhysicsWorld w;
    ColliderId around = w.addCollider(boxDesc({0, 0, 0}, {1, 1, 1}));
    ColliderId ahead = w.addCollider(boxDesc({0, 0, 10}, {1, 1, 1}));
    struct Case {
        const char* name;
        std::optional<PhysicsHit> hit;
        float distance;
    };
    // The casts run while the table is built. The far box's near face is at z = 9: the ray travels
    // 9 m, the sphere 9 - 0.5 = 8.5 m, and the one starting at z = 1.2 travels 9 - 0.5 - 1.2 = 7.3
    // m. That last sphere spans z = 0.7 to 1.7, so partly overlapping the first box is enough for
    // the cast to ignore it.
    const Case cases[] = {
        {"ray from the centre", w.raycast({0, 0, 0}, {0, 0, 1}, 50), 9.0f},
        {"sphere fully inside", w.sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 50), 8.5f},
        {"sphere poking out", w.sphereCast({0, 0, 1.2f}, 0.5f, {0, 0, 1}, 50), 7.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.hit.has_value());
        EXPECT_EQ(c.hit->collider, ahead);
        EXPECT_NEAR(c.hit->distance, c.distance, 0.01f);
        EXPECT_NEAR(c.hit->normal.z, -1.0f, 1e-3f);
    }
    // From outside, the same box is hit on its face.
    auto fromBehind = w.sphereCast({0, 0, -5}, 0.5f, {0, 0, 1}, 50);
    ASSERT_TRUE(fromBehind.has_value());
    EXPECT_EQ(fromBehind->collider, around);
    EXPECT_NEAR(fromBehind->distance, 3.5f, 0.01f);
}

TEST(PhysicsQuery, ShapeDimensionsFollowTheRuntimeConventions) {
    struct Case {
        const char* name;
        ColliderShape shape;
        Vec3 centre;
        Quat rotation;
        float top;  // expected y of the topmost point over the origin
    };
    // Each top follows from the shape: half of the capsule's total height 3 is 1.5, caps included;
    // a height of 0.4 with radius 0.5 leaves just a sphere, so 0.5; the offset box reaches 1 +
    // 0.5; the quarter turn about z stands the 2 m half extent upright.
    std::vector<Case> cases = {
        {"box half extents", ColliderShape::box({1, 0.5f, 1}), {}, {}, 0.5f},
        {"sphere radius", ColliderShape::sphere(0.7f), {}, {}, 0.7f},
        {"capsule total height", ColliderShape::capsule(0.5f, 3.0f), {}, {}, 1.5f},
        {"capsule shorter than its diameter", ColliderShape::capsule(0.5f, 0.4f), {}, {}, 0.5f},
        {"centre offset", ColliderShape::box({0.5f, 0.5f, 0.5f}), {0, 1, 0}, {}, 1.5f},
        {"rotated long box", ColliderShape::box({2, 0.5f, 0.5f}), {}, Quat::angleAxis(90, {0, 0, 1}),
         2.0f},
        {"triangle mesh", ColliderShape::triangleMesh({{-1, 0.2f, -1}, {1, 0.2f, -1}, {1, 0.2f, 1},
                                                        {-1, 0.2f, 1}},
                                                       {0, 1, 2, 0, 2, 3}),
         {}, {}, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        ColliderDesc d;
        d.shape = c.shape;
        d.centre = c.centre;
        d.rotation = c.rotation;
        ColliderId id = w.addCollider(d);
        auto hit = w.raycast({0, 10, 0}, {0, -1, 0});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, id);
        EXPECT_NEAR(hit->point.y, c.top, 2e-3f);
        // The mesh's first triangle is wound so that its right-handed normal points down, while
        // the ramp in the next test is wound the other way. Both must be hit with a normal facing
        // the caster, so winding does not make a mesh one-sided for rays.
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
        auto p = w.pose(id);
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->position.y, 0.0f, 1e-5f);  // the owner's pose, not the shape's
    }
}

// raycast tests colliders nearest-bounds-first and stops early; each case puts the nearest
// bounds and the nearest surface on different colliders, all along +z from the origin.
TEST(PhysicsQuery, RaycastReturnsTheNearestSurfaceNotTheNearestBounds) {
    struct Part {
        ColliderDesc desc;
        bool kinematic = false;
    };
    auto withRotation = [](ColliderDesc d, Quat r) {
        d.rotation = r;
        return d;
    };
    ColliderDesc ramp;  // y = -1 + z / 2, 10 m wide: the origin sits inside its bounds
    ramp.shape = ColliderShape::triangleMesh({{-5, -1, 0}, {5, -1, 0}, {5, 4, 10}, {-5, 4, 10}},
                                             {0, 2, 1, 0, 3, 2});
    ColliderDesc capsule;
    capsule.shape = ColliderShape::capsule(0.3f, 1.8f);
    capsule.position = {0, 0, 4};
    struct Case {
        const char* name;
        Vec3 origin;
        std::vector<Part> parts;
        size_t expected;  // index into parts
        float distance;   // metres
    };
    // Plank: turned by 45 degrees its bounds start near z = 2.84, its surface on the line x = 1 no
    // nearer than about 3.9, the sphere at 3.5 - 0.2 = 3.3. Missed sphere: its centre is 1.27 m
    // off the ray, more than its radius of 1, though the ray lies inside its bounds. Ramp: y = 0
    // is reached at z = 2, behind the sphere at 1.2 and ahead of the box at 2.5.
    const Case cases[] = {
        {"a 45-degree plank's bounds start before a sphere in front of its surface",
         {1, 0, 0},
         {{withRotation(boxDesc({0, 0, 5}, {3, 1, 0.05f}), Quat::angleAxis(45, Vec3::up()))},
          {sphereDesc({1, 0, 3.5f}, 0.2f)}},
         1, 3.3f},
        {"the ray crosses a sphere's bounds but misses the sphere",
         {0, 0, 0},
         {{sphereDesc({0.9f, 0.9f, 3}, 1.0f)}, {boxDesc({0, 0, 6}, {2, 2, 0.5f})}},
         1, 5.5f},
        {"a kinematic body part in front of a wall",
         {0, 0, 0},
         {{boxDesc({0, 0, 6}, {2, 2, 0.5f})}, {capsule, true}},
         1, 3.7f},
        {"inside a mesh's bounds, a sphere before the mesh surface",
         {0, 0, 0},
         {{ramp}, {sphereDesc({0, 0, 1.5f}, 0.3f)}},
         1, 1.2f},
        {"inside a mesh's bounds, the mesh surface before a box",
         {0, 0, 0},
         {{ramp}, {boxDesc({0, 0, 3}, {0.5f, 0.5f, 0.5f})}},
         0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        std::vector<ColliderId> ids;
        for (const Part& p : c.parts) {
            ids.push_back(w.addCollider(p.desc));
            if (p.kinematic) w.addBody(ids.back(), kinematicBody());
        }
        w.step(kDt);
        auto hit = w.raycast(c.origin, {0, 0, 1}, 50);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, ids[c.expected]);
        EXPECT_NEAR(hit->distance, c.distance, 0.01f);
        EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 0.01f);
        // Only the sign is checked: the ramp is hit at a slant, where z is about -0.45, not -1.
        EXPECT_LT(hit->normal.z, 0.0f);  // faces the caster
    }
}

// raycastAll goes through the world's own ray query and tests every collider on the ray, so its
// nearest entry is what raycast's early-out must reproduce exactly, over a crowd of overlapping
// shapes, moving kinematic bodies, triggers and layers.
TEST(PhysicsQuery, RaycastMatchesTheNearestOfRaycastAllInACrowd) {
    PhysicsWorld w;
    // A fixed seed repeats the scene. Distribution results can differ between standard libraries,
    // which the comparisons tolerate because they set one query against the other and hold no
    // fixed positions.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> pos(-10, 10), size(0.1f, 1.5f), unit(0, 1), deg(0, 360);
    ColliderDesc slope;
    slope.shape = ColliderShape::triangleMesh({{-12, -2, -12}, {12, -2, -12}, {12, 1, 12}, {-12, 1, 12}},
                                              {0, 2, 1, 0, 3, 2});
    w.addCollider(slope);
    std::vector<ColliderId> kinematic;
    std::vector<Vec3> centres;  // rays are aimed near these
    for (int i = 0; i < 120; ++i) {
        ColliderDesc d;
        float kind = unit(rng);
        if (kind < 0.4f) d.shape = ColliderShape::box({size(rng), size(rng), size(rng)});
        else if (kind < 0.7f) d.shape = ColliderShape::sphere(size(rng));
        else d.shape = ColliderShape::capsule(size(rng) * 0.5f, size(rng) * 3);
        d.position = {pos(rng), pos(rng), pos(rng)};
        centres.push_back(d.position);
        d.rotation = Quat::euler(deg(rng), deg(rng), deg(rng));
        // Each layer from 0 to 3 gets 30 colliders. The remainders overlap on purpose-free
        // numbers: i = 0, 30, 60 and 90 are both triggers and kinematic, so triggers occur moving
        // as well as resting.
        d.layer = uint32_t(i % 4);
        d.isTrigger = i % 10 == 0;
        d.userData = uint64_t(i);
        ColliderId id = w.addCollider(d);
        if (i % 3 == 0) {
            w.addBody(id, kinematicBody());
            kinematic.push_back(id);
        }
    }
    // Steps with the kinematic bodies moving, so the broadphase holds both resting and
    // moving colliders.
    for (int s = 0; s < 3; ++s) {
        for (ColliderId id : kinematic) w.teleport(id, {pos(rng), pos(rng), pos(rng)}, Quat::euler(deg(rng), 0, 0));
        w.step(kDt);
    }
    // All layers, layer 0 alone, layers 1 and 2, layer 3 alone. Masks go by i % 4 and ranges by i
    // % 2, so all-layer and two-layer rays use the full range and the others 40 m.
    const uint32_t masks[] = {PhysicsWorld::kAllLayers, 0b0001u, 0b0110u, 0b1000u};
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        Vec3 origin{pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f};
        // Aims within 1 m of a spawn position on each axis. The kinematic bodies have since been
        // teleported elsewhere, so rays aimed at them may pass through empty space or hit another
        // shape.
        Vec3 aim = centres[size_t(i) % centres.size()] + Vec3{pos(rng), pos(rng), pos(rng)} * 0.1f;
        Vec3 dir = (aim - origin).normalized();
        float range = i % 2 ? 40.0f : PhysicsWorld::kMaxQueryDistance;
        uint32_t mask = masks[i % 4];
        SCOPED_TRACE("ray " + std::to_string(i));
        auto hit = w.raycast(origin, dir, range, mask);
        auto all = w.raycastAll(origin, dir, range, mask);
        // Has to stop the test on a mismatch, because front() on an empty list is undefined. A ray
        // that both queries miss counts as agreement and is skipped.
        ASSERT_EQ(hit.has_value(), !all.empty());
        if (!hit) continue;
        ++hits;
        EXPECT_EQ(hit->collider, all.front().collider);
        EXPECT_NEAR(hit->distance, all.front().distance, 1e-3f);
        EXPECT_NEAR((hit->point - all.front().point).length(), 0.0f, 1e-3f);
        EXPECT_NEAR((hit->normal - all.front().normal).length(), 0.0f, 1e-3f);
        EXPECT_EQ(hit->userData, all.front().userData);
    }
    EXPECT_GT(hits, 250);  // aimed into the crowd, most rays the mask allows hit something
}

// --- bodies and filtering ----------------------------------------------------------------

TEST(PhysicsFilter, IgnoredPairsAndDisabledLayerPairsFallThroughTheGround) {
    enum class Mode { Normal, IgnoredPair, LayersOff, LayersOffThenOn };
    struct Case {
        const char* name;
        Mode mode;
        bool fallsThrough;
    };
    const Case cases[] = {
        {"normal ground", Mode::Normal, false},
        {"ignored pair", Mode::IgnoredPair, true},
        {"layer pair off", Mode::LayersOff, true},
        {"layer pair switched back on", Mode::LayersOffThenOn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        ColliderDesc g = boxDesc({0, -0.5f, 0}, {10, 0.5f, 10});
        // Ground on layer 2, box on layer 1, witness on the default layer 0: switching off the
        // pair 1-2 leaves the witness's contact with the ground alone.
        g.layer = 2;
        ColliderId ground = w.addCollider(g);
        ColliderDesc bd = boxDesc({0, 2, 0}, {0.5f, 0.5f, 0.5f});
        bd.layer = 1;
        ColliderId box = w.addCollider(bd);
        BodyId body = w.addBody(box, dynamicBody());
        // A second box that must always land, whatever happens to the pair above.
        ColliderId witness = w.addCollider(boxDesc({5, 2, 0}, {0.5f, 0.5f, 0.5f}));
        w.addBody(witness, dynamicBody());

        // Let the box settle on the ground first, so the filter change has to drop a live
        // contact rather than just prevent a new one.
        for (int i = 0; i < 60; ++i) w.step(kDt);
        if (c.mode == Mode::IgnoredPair) {
            EXPECT_TRUE(w.ignorePair(box, ground));
        }
        // Both layer modes start by switching the pair off. The last one switches it back on with
        // the arguments swapped, (2, 1) after (1, 2), so the setting has to be symmetric.
        if (c.mode != Mode::Normal && c.mode != Mode::IgnoredPair) w.setLayerCollision(1, 2, false);
        if (c.mode == Mode::LayersOffThenOn) w.setLayerCollision(2, 1, true);
        // Sleeping bodies do not move, so a box that has dozed off would hang in the air even
        // without a ground to hold it.
        w.wakeUp(body);
        for (int i = 0; i < 60; ++i) w.step(kDt);

        float y = w.pose(box)->position.y;
        if (c.fallsThrough) {
            EXPECT_LT(y, -2.0f);
        } else {
            EXPECT_NEAR(y, 0.5f, 0.05f);
        }
        EXPECT_NEAR(w.pose(witness)->position.y, 0.5f, 0.05f);
    }
}

TEST(PhysicsBody, KinematicSwitchedToDynamicFallsAndTakesImpulses) {
    PhysicsWorld w;
    ColliderId id = w.addCollider(boxDesc({0, 10, 0}, {0.5f, 0.5f, 0.5f}, 42));
    RigidBodyDesc desc = kinematicBody();
    // Mass is given while the body is still kinematic and counts once it turns dynamic: the
    // impulse and force below are divided by 2.
    desc.mass = 2.0f;
    BodyId body = w.addBody(id, desc);
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_FLOAT_EQ(w.pose(body)->position.y, 10.0f);
    EXPECT_TRUE(w.movedBodies().empty());
    // Forces on a kinematic body are accepted and ignored.
    EXPECT_TRUE(w.addImpulse(body, {100, 0, 0}));
    w.step(kDt);
    EXPECT_FLOAT_EQ(w.pose(body)->position.x, 0.0f);

    ASSERT_TRUE(w.setBodyType(body, BodyType::Dynamic));
    EXPECT_EQ(w.bodyType(body), BodyType::Dynamic);
    const int steps = 25;
    for (int i = 0; i < steps; ++i) w.step(kDt);
    float t = steps * kDt;
    // After 25 steps t is 0.5 s: speed 4.905 m/s, drop about 1.226 m. Position is advanced in
    // steps, which can stray from the formula by about g * t * dt / 2 = 0.05 m, hence the wider
    // tolerance on it.
    EXPECT_NEAR(w.linearVelocity(body)->y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(w.pose(body)->position.y, 10.0f - 0.5f * 9.81f * t * t, 0.1f);
    ASSERT_EQ(w.movedBodies().size(), 1u);
    EXPECT_EQ(w.movedBodies()[0].body, body);
    EXPECT_EQ(w.movedBodies()[0].userData, 42u);
    EXPECT_FLOAT_EQ(w.movedBodies()[0].pose.position.y, w.pose(body)->position.y);

    // Velocity change = impulse / mass, immediately.
    Vec3 before = *w.linearVelocity(body);
    ASSERT_TRUE(w.addImpulse(body, {4, 0, -6}));
    Vec3 after = *w.linearVelocity(body);
    EXPECT_NEAR(after.x - before.x, 2.0f, 1e-5f);
    EXPECT_NEAR(after.z - before.z, -3.0f, 1e-5f);
    EXPECT_NEAR(after.y, before.y, 1e-5f);

    // A force acts for one step only: dv = F/m * dt, then nothing more.
    before = *w.linearVelocity(body);
    w.addForce(body, {100, 0, 0});
    w.step(kDt);
    // 100 N on 2 kg for 0.02 s adds 1 m/s. The second step checks that the force was cleared and
    // does not build up.
    EXPECT_NEAR(w.linearVelocity(body)->x - before.x, 100.0f / 2.0f * kDt, 1e-4f);
    before = *w.linearVelocity(body);
    w.step(kDt);
    EXPECT_NEAR(w.linearVelocity(body)->x, before.x, 1e-5f);

    // And back: kinematic bodies stop and stay where they are put.
    ASSERT_TRUE(w.setBodyType(body, BodyType::Kinematic));
    Vec3 p = w.pose(body)->position;
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_EQ(w.pose(body)->position, p);
}

TEST(PhysicsBody, DragDecaysVelocityExponentiallyPerSecond) {
    PhysicsWorld w;
    ColliderId id = w.addCollider(sphereDesc({0, 0, 0}, 0.5f));
    RigidBodyDesc desc = dynamicBody();
    desc.useGravity = false;
    desc.linearDrag = 1.0f;
    desc.angularDrag = 2.0f;
    BodyId body = w.addBody(id, desc);
    w.setLinearVelocity(body, {10, 0, 0});
    w.setAngularVelocityDegrees(body, {0, 90, 0});
    for (int i = 0; i < 50; ++i) w.step(kDt);  // one second
    // Expected are about 3.68 m/s and 12.18 degrees per second. The tolerance is tight enough to
    // reject a plain factor of 1 - drag * dt per step, which would give 10 * 0.98^50 = 3.64.
    EXPECT_NEAR(w.linearVelocity(body)->x, 10.0f * std::exp(-1.0f), 0.01f);
    EXPECT_NEAR(w.angularVelocityDegrees(body)->y, 90.0f * std::exp(-2.0f), 0.1f);
}

TEST(PhysicsBody, CollisionEnterIsReportedOnceWhenADynamicBoxLands) {
    PhysicsWorld w;
    ColliderId ground = addGround(w);
    ColliderId box = w.addCollider(boxDesc({0, 3, 0}, {0.5f, 0.5f, 0.5f}, 5));
    BodyId body = w.addBody(box, dynamicBody());
    int enters = 0, exits = 0, enterStep = -1;
    for (int i = 0; i < 250; ++i) {
        w.step(kDt);
        for (const auto& e : w.collisionEvents()) {
            if (e.phase == CollisionEvent::Phase::Exit) {
                ++exits;
                continue;
            }
            ++enters;
            enterStep = i;
            EXPECT_TRUE((e.a == ground && e.b == box) || (e.a == box && e.b == ground));
            // Which collider is reported as a is left open, so each check first picks the box's
            // side. The ground has no body, so its body id is unset.
            const bool boxIsA = e.a == box;
            EXPECT_EQ(boxIsA ? e.bodyA : e.bodyB, body);
            EXPECT_FALSE((boxIsA ? e.bodyB : e.bodyA).isSet());
            EXPECT_EQ(boxIsA ? e.userDataA : e.userDataB, 5u);
            // Normal points from b towards a, i.e. up when the box is a.
            EXPECT_NEAR(e.normal.y, boxIsA ? 1.0f : -1.0f, 1e-3f);
            EXPECT_NEAR(e.point.y, 0.0f, 0.1f);  // mid-penetration of a 7 m/s landing
            EXPECT_GT(e.impulse, 0.0f);
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    // Free fall of 2.5 m takes ~0.71 s, i.e. about step 35.
    EXPECT_NEAR(enterStep, 35, 2);
    // isSleeping returns an optional; comparing it with true also fails when it is empty, so this
    // covers a lost body too.
    EXPECT_EQ(w.isSleeping(body), true);  // resting for > 2 s
}

TEST(PhysicsBody, MovingKinematicBodyPushesDynamicBody) {
    PhysicsWorld w;
    addGround(w);
    ColliderId pusher = w.addCollider(boxDesc({-2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    w.addBody(pusher, kinematicBody());
    ColliderId crate = w.addCollider(boxDesc({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    BodyId crateBody = w.addBody(crate, dynamicBody());
    for (int i = 0; i < 30; ++i) w.step(kDt);  // settle
    float x = -2;
    for (int i = 0; i < 100; ++i) {
        // The pusher covers 0.04 m per step and 4 m in total, from x = -2 to 2. The faces start 1
        // m apart, so contact comes after about 0.5 s.
        x += 2.0f * kDt;  // 2 m/s
        w.setTransform(pusher, {x, 0.5f, 0}, Quat::identity());
        w.step(kDt);
    }
    // The pusher's front face ends at x + 0.5 = 2.5; the crate stays in front of it.
    EXPECT_GT(w.pose(crateBody)->position.x, x + 0.9f);
    EXPECT_NEAR(w.pose(crateBody)->position.y, 0.5f, 0.1f);

    // Teleporting a kinematic body carries no velocity: arriving from afar right against the
    // crate must not launch it.
    for (int i = 0; i < 120; ++i) w.step(kDt);
    float rest = w.pose(crateBody)->position.x;
    w.teleport(pusher, {-8, 0.5f, 0}, Quat::identity());
    w.step(kDt);
    // Half a metre for each box plus a 1 mm gap puts the pusher just short of the crate. The jump
    // is around 10 m in one step; taken as motion it would be some 500 m/s. The push above uses
    // setTransform instead, where the displacement does have to act as movement.
    w.teleport(pusher, {rest - 1.001f, 0.5f, 0}, Quat::identity());
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_NEAR(w.pose(crateBody)->position.x, rest, 0.05f);
}

TEST(PhysicsBody, SleepAndWake) {
    PhysicsWorld w;
    ColliderId id = w.addCollider(sphereDesc({0, 5, 0}, 0.5f));
    BodyId body = w.addBody(id, dynamicBody());
    w.step(kDt);
    EXPECT_EQ(w.isSleeping(body), false);
    // Sleep is forced while the sphere is falling, so a y that stays put shows that gravity is
    // skipped and not that the body rests on something.
    w.sleep(body);
    float y = w.pose(body)->position.y;
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_EQ(w.isSleeping(body), true);
    EXPECT_FLOAT_EQ(w.pose(body)->position.y, y);  // sleeping bodies stay in the air
    w.wakeUp(body);
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_LT(w.pose(body)->position.y, y - 0.1f);
}

// --- handles and bad input ---------------------------------------------------------------

TEST(PhysicsHandles, RemovedHandlesGoStaleAndNeverAliasNewColliders) {
    PhysicsWorld w;
    ColliderId a = w.addCollider(boxDesc({0, 0, 0}, {1, 1, 1}, 11));
    BodyId body = w.addBody(a, dynamicBody());
    // Removing the collider takes its body along, so body goes stale without a removeBody call.
    ASSERT_TRUE(w.removeCollider(a));
    EXPECT_EQ(w.colliderCount(), 0u);

    // Every call with the stale ids is safe and reports "gone".
    EXPECT_FALSE(w.contains(a));
    EXPECT_FALSE(w.contains(body));
    EXPECT_FALSE(w.removeCollider(a));
    EXPECT_FALSE(w.setTransform(a, {1, 2, 3}, Quat::identity()));
    EXPECT_FALSE(w.teleport(a, {1, 2, 3}, Quat::identity()));
    EXPECT_FALSE(w.setEnabled(a, false));
    EXPECT_FALSE(w.setLayer(a, 3));
    EXPECT_FALSE(w.setTrigger(a, true));
    EXPECT_FALSE(w.pose(a).has_value());
    EXPECT_FALSE(w.userData(a).has_value());
    EXPECT_FALSE(w.bodyOf(a).has_value());
    EXPECT_FALSE(w.addBody(a, dynamicBody()).isSet());
    // With a live id this call throws because the two are the same, as the bad-input test checks;
    // with a stale one it just reports false.
    EXPECT_FALSE(w.ignorePair(a, a));
    EXPECT_FALSE(w.addImpulse(body, {1, 0, 0}));
    EXPECT_FALSE(w.setBodyType(body, BodyType::Kinematic));
    EXPECT_FALSE(w.linearVelocity(body).has_value());
    EXPECT_FALSE(w.isSleeping(body).has_value());
    EXPECT_FALSE(w.colliderOf(body).has_value());
    EXPECT_FALSE(w.removeBody(body));
    EXPECT_FALSE(w.raycast({0, 5, 0}, {0, -1, 0}).has_value());  // it is really gone

    // The slot is reused, but the old handles keep failing.
    ColliderId b = w.addCollider(boxDesc({0, 0, 0}, {1, 1, 1}, 12));
    BodyId body2 = w.addBody(b, dynamicBody());
    // Same slot, different id: the index alone does not identify a collider, so an old handle must
    // not be matched by index.
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b, a);
    EXPECT_NE(body2, body);
    EXPECT_FALSE(w.contains(a));
    EXPECT_FALSE(w.contains(body));
    EXPECT_EQ(w.userData(b), 12u);
    EXPECT_FALSE(w.setTransform(a, {9, 9, 9}, Quat::identity()));
    EXPECT_FLOAT_EQ(w.pose(b)->position.x, 0.0f);

    // Removing only the body leaves a static collider behind.
    ASSERT_TRUE(w.removeBody(body2));
    EXPECT_TRUE(w.contains(b));
    // A live collider without a body gives a set optional holding an unset BodyId; the empty
    // optional is kept for stale colliders.
    EXPECT_EQ(w.bodyOf(b), BodyId{});
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_FLOAT_EQ(w.pose(b)->position.y, 0.0f);
}

TEST(PhysicsHandles, BadInputThrowsNamingTheArgument) {
    PhysicsWorld w;
    ColliderId box = w.addCollider(boxDesc({0, 0, 0}, {1, 1, 1}));
    ColliderDesc mesh;
    mesh.shape = ColliderShape::triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    ColliderId meshId = w.addCollider(mesh);
    BodyId body = w.addBody(w.addCollider(sphereDesc({5, 0, 0}, 1)), dynamicBody());
    const float nan = std::nanf("");

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // The shape factory and addCollider both run inside the case's call, so it does not matter
    // which of them rejects the shape.
    auto withShape = [&](ColliderShape s) {
        ColliderDesc d;
        d.shape = std::move(s);
        w.addCollider(d);
    };
    // The calls are stored as lambdas and run later inside the try block; run while the table is
    // built, the first throw would end the test.
    const Case cases[] = {
        {"half extents", [&] { withShape(ColliderShape::box({1, 0, 1})); }},
        {"sphere radius", [&] { withShape(ColliderShape::sphere(-1)); }},
        {"capsule radius", [&] { withShape(ColliderShape::capsule(0, 2)); }},
        {"capsule height", [&] { withShape(ColliderShape::capsule(0.5f, nan)); }},
        {"multiple of 3", [&] { withShape(ColliderShape::triangleMesh({{0, 0, 0}}, {0, 0})); }},
        {"index 5", [&] { withShape(ColliderShape::triangleMesh({{0, 0, 0}}, {0, 0, 5})); }},
        {"layer 32", [&] { ColliderDesc d; d.layer = 32; w.addCollider(d); }},
        {"rotation has zero length",
         [&] { ColliderDesc d; d.rotation = {0, 0, 0, 0}; w.addCollider(d); }},
        {"restitution", [&] { ColliderDesc d; d.restitution = 2; w.addCollider(d); }},
        {"triangle mesh cannot be a trigger",
         [&] { ColliderDesc d = mesh; d.isTrigger = true; w.addCollider(d); }},
        {"triangle mesh collider cannot have a body", [&] { w.addBody(meshId, dynamicBody()); }},
        {"already has a body", [&] { w.addBody(*w.colliderOf(body), dynamicBody()); }},
        {"mass", [&] { RigidBodyDesc d; d.mass = 0; w.addBody(box, d); }},
        {"position", [&] { w.setTransform(box, {nan, 0, 0}, Quat::identity()); }},
        {"layer 40", [&] { w.setLayer(box, 40); }},
        {"layer 33", [&] { w.setLayerCollision(0, 33, false); }},
        {"mass", [&] { w.setMass(body, -1); }},
        {"linear drag", [&] { w.setDrag(body, -1, 0); }},
        {"impulse", [&] { w.addImpulse(body, {nan, 0, 0}); }},
        {"dt", [&] { w.step(0); }},
        {"dt", [&] { w.step(nan); }},
        {"direction has zero length", [&] { w.raycast({0, 0, 0}, {0, 0, 0}); }},
        {"maxDistance", [&] { w.raycast({0, 0, 0}, {0, 1, 0}, -1); }},
        {"origin", [&] { w.sphereCast({nan, 0, 0}, 1, {0, 1, 0}); }},
        {"radius", [&] { w.sphereCast({0, 0, 0}, 0, {0, 1, 0}); }},
        {"radius", [&] { w.overlapSphere({0, 0, 0}, nan); }},
        {"itself", [&] { w.ignorePair(box, box); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only when the call did not throw. The failure is not fatal, so the remaining
            // cases still run; an exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    // Nothing half-built was left behind by the failed adds.
    EXPECT_EQ(w.colliderCount(), 3u);
    // Infinite cast length is clamped, not rejected.
    EXPECT_TRUE(w.raycast({0, 5, 0}, {0, -1, 0}, INFINITY).has_value());
}

}  // namespace
}  // namespace scope
