// Agents steered over the wall yard (see NavTestScenes.h).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "NavTestScenes.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavError.h"

namespace scope {
namespace {

using navtest::kNorth;
using navtest::kSouth;

// Thirty steps a second, so run(1.0f) makes about thirty updates.
constexpr float kFrame = 1.0f / 30.0f;  // s

// Leaves y out, so a target up in the air or a small height offset of the mesh surface does not
// count as distance.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// GoogleTest constructs the fixture anew for each test, so each starts with an empty crowd. Exact
// agent counts and the reuse of a freed slot can be checked because of that.
class NavCrowdTest : public ::testing::Test {
protected:
    NavCrowd crowd{navtest::wallYardMesh()};

    // Steps until the agent arrives or `seconds` of game time pass; false on timeout.
    bool runUntilArrived(NavAgentId a, float seconds, const std::function<void()>& perFrame = {}) {
        // The update comes before the check, so perFrame also sees the step on which the agent
        // arrives. A time of zero makes no step and returns false, even for an agent that has
        // already arrived.
        for (float t = 0; t < seconds; t += kFrame) {
            crowd.update(kFrame);
            if (perFrame) perFrame();
            if (crowd.hasArrived(a)) return true;
        }
        return false;
    }
    // Does not stop at arrival, so it also serves to show that nothing moves during a stretch of
    // time.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) crowd.update(kFrame);
    }
};

TEST_F(NavCrowdTest, ReachesDestinationAroundTheWall) {
    NavAgentId a = crowd.addAgent(kSouth);
    ASSERT_TRUE(crowd.setDestination(a, kNorth));
    // setDestination only asks for a path; the search runs in a later update. Until then the
    // length is unknown and the remaining distance reads as infinity, not as zero, which would
    // look like arrival.
    EXPECT_TRUE(crowd.pathPending(a));
    EXPECT_EQ(crowd.remainingDistance(a), std::numeric_limits<float>::infinity());

    crowd.update(kFrame);
    ASSERT_TRUE(crowd.hasPath(a));
    const float planned = crowd.remainingDistance(a);
    const float straight = flatDistance(kSouth, kNorth);
    // The way round the wall has to cost more than 10 m over the straight line; a path through the
    // wall would come out close to `straight`.
    EXPECT_GT(planned, straight + 10.0f);
    // Compared with the mesh's own answer from where the agent stands now, since the first update
    // may already have moved it off kSouth.
    EXPECT_NEAR(planned, *crowd.mesh().pathLength(crowd.position(a), kNorth), 0.5f);

    Vec3 last = crowd.position(a);
    float walked = 0;
    bool crossedThroughWall = false;
    const bool arrived = runUntilArrived(a, 30.0f, [&] {
        const Vec3 p = crowd.position(a);
        walked += flatDistance(last, p);
        // The wall runs along z = 0. A change of sign in z between two frames is a crossing, and
        // it is only allowed at or beyond kWallEndX: a step from z = -0.05 to 0.05 short of that x
        // went through the wall.
        if ((last.z < 0) != (p.z < 0) && p.x < navtest::kWallEndX) crossedThroughWall = true;
        last = p;
    });
    ASSERT_TRUE(arrived) << "stuck at " << last.x << ", " << last.z;
    EXPECT_FALSE(crossedThroughWall);
    EXPECT_GT(walked, straight + 10.0f);
    // Arrival is declared within the agent's own arrivalDistance, so the agent may stop short of
    // kNorth by that much; the extra centimetre absorbs rounding.
    EXPECT_LE(flatDistance(crowd.position(a), kNorth), crowd.params(a)->arrivalDistance + 0.01f);
    // Exactly zero after arrival, although the agent may still stand a little way from the point.
    EXPECT_EQ(crowd.remainingDistance(a), 0.0f);
    EXPECT_EQ(crowd.pathStatus(a), NavPathStatus::Complete);

    // Arrived agents come to rest and stay there.
    const Vec3 rest = crowd.position(a);
    run(1.0f);
    // Up to 2 cm of settling is accepted over the second, while the speed must have died away by
    // its end.
    EXPECT_LT(flatDistance(crowd.position(a), rest), 0.02f);
    EXPECT_LT(crowd.velocity(a).length(), 1e-3f);
}

TEST_F(NavCrowdTest, StoppedAgentHoldsItsGroundEvenWhenPushed) {
    const Vec3 start{-10, 0, -5};
    NavAgentId a = crowd.addAgent(start);
    crowd.setDestination(a, {8, 0, -5});
    run(1.0f);
    // The agent must really be walking here, or the zero velocity expected after the stop would
    // prove nothing.
    ASSERT_GT(crowd.velocity(a).length(), 1.0f);
    ASSERT_TRUE(crowd.setStopped(a, true));
    const Vec3 held = crowd.position(a);
    // No update runs between the stop and this check: setStopped itself clears the velocity.
    EXPECT_EQ(crowd.velocity(a), Vec3{});

    // Another agent is sent to the very spot and keeps shoving to get there.
    NavAgentId b = crowd.addAgent(held + Vec3{0, 0, -4});
    crowd.setDestination(b, held);
    for (float t = 0; t < 3.0f; t += kFrame) {
        crowd.update(kFrame);
        // Compared exactly, without a tolerance, so that even a tiny shove from b shows up on the
        // frame where it happens.
        ASSERT_EQ(crowd.position(a), held);
        ASSERT_EQ(crowd.velocity(a), Vec3{});
    }
    EXPECT_TRUE(crowd.isStopped(a));
    EXPECT_TRUE(crowd.hasPath(a));  // the errand is kept while stopped
    // The whole errand was 18 m, from x = -10 to x = 8. A value under 20 therefore also rules out
    // the infinity reported for an agent without a path.
    EXPECT_LT(crowd.remainingDistance(a), 20.0f);

    // No new setDestination is needed: letting go of the stop is enough for the agent to finish
    // the errand it kept.
    crowd.setStopped(a, false);
    EXPECT_TRUE(runUntilArrived(a, 15.0f));
}

TEST_F(NavCrowdTest, WarpTeleportsOntoTheMesh) {
    NavAgentId a = crowd.addAgent(kSouth);
    crowd.setDestination(a, kNorth);
    run(0.5f);
    // Up in the air north of the wall: lands on the floor there and carries on.
    const Vec3 target{-5, 1.0f, 5};
    ASSERT_TRUE(crowd.warp(a, target));
    EXPECT_LT(flatDistance(crowd.position(a), target), 0.01f);
    EXPECT_NEAR(crowd.position(a).y, 0.0f, navtest::kMeshHeightSlack);
    crowd.update(kFrame);
    // The destination survives the warp, and the distance is measured from the landing point
    // instead of from the place the agent left.
    EXPECT_NEAR(crowd.remainingDistance(a), 3.0f, 0.3f);
    EXPECT_TRUE(runUntilArrived(a, 3.0f));

    // Nowhere near the mesh: refused, agent untouched.
    const Vec3 before = crowd.position(a);
    // A well-formed position with no mesh near it is an ordinary refusal and returns false. One
    // that is not a number is an error of the caller and throws.
    EXPECT_FALSE(crowd.warp(a, {0, 0, 60}));
    EXPECT_EQ(crowd.position(a), before);
    EXPECT_THROW(crowd.warp(a, {0, std::nanf(""), 0}), NavError);
}

TEST_F(NavCrowdTest, SpeedChangeTakesEffectWhileWalking) {
    NavAgentParams p;
    p.speed = 1.0f;
    NavAgentId a = crowd.addAgent({-13, 0, -12}, p);
    crowd.setDestination(a, {13, 0, -12});
    // Measures the straight line between start and end, which equals the distance walked only
    // because the route along z = -12 has no turns. The route is 26 m long and the test covers
    // less than 7 m of it, so slowing down at the end does not disturb the figures.
    auto metresIn = [&](float seconds) {
        const Vec3 from = crowd.position(a);
        run(seconds);
        return flatDistance(from, crowd.position(a));
    };
    run(1.0f);  // accelerate
    EXPECT_NEAR(metresIn(1.0f), 1.0f, 0.1f);
    ASSERT_TRUE(crowd.setSpeed(a, 3.0f));
    EXPECT_EQ(crowd.speed(a), 3.0f);
    // Half a second to pick up speed. Measured from the moment of the change, the average would
    // fall short of 3 m/s.
    run(0.5f);
    EXPECT_NEAR(metresIn(1.0f), 3.0f, 0.2f);
    EXPECT_THROW(crowd.setSpeed(a, -1.0f), NavError);
    EXPECT_THROW(crowd.setSpeed(a, std::nanf("")), NavError);
    // The two refused values left the last accepted speed in force.
    EXPECT_EQ(crowd.speed(a), 3.0f);
}

TEST_F(NavCrowdTest, DestinationOffTheMeshSnapsOrFailsCleanly) {
    struct Case {
        const char* name;
        Vec3 requested;
        bool accepted;
        float maxSnap;  // m seen from above: mesh border is agent radius off walls and edges
        // An agent with a Partial path still counts as arrived, with a remaining distance of zero,
        // once it has gone as far as that path leads. Only this status tells that the island
        // itself was not reached.
        NavPathStatus finalStatus;
    };
    // maxSnap bounds how far the request may be moved. For the request at x = 16, a limit of 1.8
    // means that the accepted point has an x of at least 14.2.
    const Case cases[] = {
        {"inside the wall", {-2, 1.0f, 0.1f}, true, 1.0f, NavPathStatus::Complete},
        {"in the air", {5, 3.0f, 6}, true, 0.01f, NavPathStatus::Complete},
        {"just past the yard edge", {16, 0, -10}, true, 1.8f, NavPathStatus::Complete},
        {"on the unreachable island", navtest::kIsland, true, 0.01f, NavPathStatus::Partial},
        {"far away", {0, 0, 80}, false, 0.0f, NavPathStatus::Failed},
    };
    for (const Case& c : cases) {
        // Each case gets its own agent and removes it at the end, so agents of earlier cases do
        // not stand in the way at kSouth.
        NavAgentId a = crowd.addAgent(kSouth);
        EXPECT_EQ(crowd.setDestination(a, c.requested), c.accepted) << c.name;
        if (c.accepted) {
            auto snapped = crowd.destination(a);
            ASSERT_TRUE(snapped.has_value()) << c.name;
            // The stored destination must itself lie on the mesh, so it is looked up again with a
            // very small search box.
            EXPECT_TRUE(crowd.mesh().nearestPoint(*snapped, {0.05f, 0.2f, 0.05f}).has_value()) << c.name;
            EXPECT_LE(flatDistance(*snapped, c.requested), c.maxSnap) << c.name;
            EXPECT_TRUE(runUntilArrived(a, 30.0f)) << c.name;
            EXPECT_EQ(crowd.remainingDistance(a), 0.0f) << c.name;
        } else {
            EXPECT_FALSE(crowd.destination(a).has_value()) << c.name;
            // Time passes before the checks, so a refused request that still led to a search or a
            // step would be noticed.
            run(1.0f);
            EXPECT_FALSE(crowd.hasPath(a)) << c.name;
            EXPECT_FALSE(crowd.pathPending(a)) << c.name;
            EXPECT_EQ(crowd.remainingDistance(a), std::numeric_limits<float>::infinity()) << c.name;
            EXPECT_LT(flatDistance(crowd.position(a), kSouth), 0.01f) << c.name;
        }
        EXPECT_EQ(crowd.pathStatus(a), c.finalStatus) << c.name;
        crowd.removeAgent(a);
    }
    NavAgentId a = crowd.addAgent(kSouth);
    EXPECT_THROW(crowd.setDestination(a, {std::nanf(""), 0, 0}), NavError);
}

TEST_F(NavCrowdTest, StaleHandlesAreHarmless) {
    NavAgentId a = crowd.addAgent(kSouth);
    ASSERT_TRUE(crowd.removeAgent(a));
    NavAgentId b = crowd.addAgent(kSouth);  // reuses the freed place
    // Both handles name the same slot, so the slot alone cannot tell the removed agent from the
    // new one.
    EXPECT_EQ(b.slot, a.slot);
    // Three ways to be stale: the agent was removed, the handle was never given out by a crowd,
    // and the slot is one that this test never filled.
    for (NavAgentId stale : {a, NavAgentId{}, NavAgentId{99, 1}}) {
        EXPECT_FALSE(crowd.contains(stale));
        EXPECT_FALSE(crowd.removeAgent(stale));
        EXPECT_FALSE(crowd.setDestination(stale, kNorth));
        EXPECT_FALSE(crowd.setStopped(stale, true));
        EXPECT_FALSE(crowd.setEnabled(stale, false));
        EXPECT_FALSE(crowd.setSpeed(stale, 2.0f));
        EXPECT_FALSE(crowd.warp(stale, kNorth));
        EXPECT_FALSE(crowd.clearDestination(stale));
        // Queries through a stale handle give neutral values instead of throwing: null, None,
        // infinity and the origin. A caller that must tell the origin from a real position has to
        // ask contains first.
        EXPECT_EQ(crowd.params(stale), nullptr);
        EXPECT_EQ(crowd.pathStatus(stale), NavPathStatus::None);
        EXPECT_EQ(crowd.remainingDistance(stale), std::numeric_limits<float>::infinity());
        EXPECT_EQ(crowd.position(stale), Vec3{});
    }
    // b was not disturbed by calls through the stale handle to its old place.
    EXPECT_TRUE(crowd.contains(b));
    EXPECT_TRUE(crowd.isEnabled(b));
    EXPECT_FALSE(crowd.isStopped(b));
    EXPECT_EQ(crowd.pathStatus(b), NavPathStatus::None);
    EXPECT_EQ(crowd.agentCount(), 1);
}

TEST_F(NavCrowdTest, UpdateTimeStep) {
    NavAgentId a = crowd.addAgent(kSouth);
    crowd.setDestination(a, kNorth);
    // A zero step is accepted and does nothing, whereas negative and NaN steps throw.
    crowd.update(0.0f);
    EXPECT_TRUE(crowd.pathPending(a));  // not even the path search ran
    // Exact equality holds because addAgent places the agent on the nearest mesh point, not on the
    // raw position it was given.
    EXPECT_EQ(crowd.position(a), crowd.mesh().nearestPoint(kSouth).value());
    EXPECT_THROW(crowd.update(-kFrame), NavError);
    EXPECT_THROW(crowd.update(std::nanf("")), NavError);
    // A long hitch advances in bounded steps and keeps the agent on the mesh, off the wall.
    crowd.update(1e9f);
    const Vec3 p = crowd.position(a);
    EXPECT_TRUE(crowd.mesh().nearestPoint(p, {0.05f, 0.2f, 0.05f}).has_value());
    // Still south of the wall: the time beyond the bound is dropped, not simulated. A full 1e9
    // seconds would have been ample to reach kNorth on the other side.
    EXPECT_LT(p.z, 0.0f);
}

TEST_F(NavCrowdTest, DisabledAgentWaitsAndResumes) {
    NavAgentId a = crowd.addAgent(kSouth);
    crowd.setDestination(a, kNorth);
    run(1.0f);
    ASSERT_TRUE(crowd.setEnabled(a, false));
    const Vec3 parked = crowd.position(a);
    run(2.0f);
    EXPECT_EQ(crowd.position(a), parked);
    EXPECT_EQ(crowd.velocity(a), Vec3{});
    // Unlike a stopped agent, a disabled one loses its path. The destination is remembered, so
    // enabling it again is enough to send it on its way.
    EXPECT_FALSE(crowd.hasPath(a));
    ASSERT_TRUE(crowd.setEnabled(a, true));
    EXPECT_TRUE(runUntilArrived(a, 30.0f));
}

TEST(NavCrowd, RejectsBadAgentsAndSettings) {
    auto mesh = navtest::wallYardMesh();
    NavCrowdSettings small;
    small.maxAgents = 2;
    NavCrowd crowd(mesh, small);
    // Turns the outcome into text, so each case can look for the word that names the bad value. An
    // agent that is wrongly accepted yields "(no error)", which contains none of the expected
    // words.
    auto error = [&](const NavAgentParams& p, Vec3 pos = kSouth) -> std::string {
        try {
            crowd.addAgent(pos, p);
        } catch (const NavError& e) {
            return e.what();
        }
        return "(no error)";
    };
    struct Case {
        const char* name;
        NavAgentParams params;
        Vec3 position;
        const char* expected;
    };
    NavAgentParams thin, wide, slow, quality;
    thin.radius = 0;
    wide.radius = 2.0f;
    slow.speed = -1;
    quality.avoidanceQuality = 4;
    const Case cases[] = {
        {"zero radius", thin, kSouth, "radius"},
        {"radius above the crowd's limit", wide, kSouth, "maxAgentRadius"},
        {"negative speed", slow, kSouth, "speed"},
        {"avoidance quality", quality, kSouth, "avoidanceQuality"},
        {"off the mesh", {}, {0, 0, 60}, "no navigation mesh within"},
        {"NaN position", {}, {std::nanf(""), 0, 0}, "not finite"},
    };
    for (const Case& c : cases)
        EXPECT_NE(error(c.params, c.position).find(c.expected), std::string::npos) << c.name;
    // None of the refused agents may have used up one of the two places.
    EXPECT_EQ(crowd.agentCount(), 0);

    crowd.addAgent(kSouth);
    NavAgentId second = crowd.addAgent(kNorth);
    // Both places are now taken, so a third agent with valid parameters is turned away for lack of
    // room alone.
    EXPECT_NE(error({}).find("full"), std::string::npos);
    // A disabled agent frees its place; enabling it again when full is refused.
    crowd.setEnabled(second, false);
    NavAgentId third = crowd.addAgent(kNorth);
    // The handle is still valid, so this is not the plain false given for a stale one: the lack of
    // room throws, and the agent stays disabled.
    EXPECT_THROW(crowd.setEnabled(second, true), NavError);
    EXPECT_FALSE(crowd.isEnabled(second));
    // Removing the third agent frees the place that the second one needs to come back.
    crowd.removeAgent(third);
    EXPECT_TRUE(crowd.setEnabled(second, true));

    // A crowd needs a mesh and room for at least one agent; the constructor refuses anything less.
    EXPECT_THROW(NavCrowd(nullptr), NavError);
    NavCrowdSettings none;
    none.maxAgents = 0;
    EXPECT_THROW(NavCrowd(mesh, none), NavError);
}

}  // namespace
}  // namespace scope
