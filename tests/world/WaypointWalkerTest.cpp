// The waypoint walker: speeds, the order of targets on plain and looping routes, arrivals at
// stray waypoints, the level walk, restarts, missing routes and the route helper.
#include <gtest/gtest.h>

#include "kit/NpcController.h"
#include "platform/media/MeshRenderer.h"
#include "world/DrawingWaypoint.h"
#include "world/EvadeAI.h"
#include "world/MyWayPointManager.h"
#include "WorldFixture.h"
#include "support/CaseNames.h"

namespace scope::test {
namespace {

// The volume reaches 0.25 m from its centre, as does the walker's default box, so on a straight
// approach they touch about 0.5 m apart. Arrivals therefore come before the walker reaches the
// centre. The renderer is the marker that the RouteMarkers cases show or hide.
json waypoint(const std::string& name, Vec3 at, std::string tag = "WayPoint") {
    json o = object(name, at, json::array({triggerBox(0.5f), component("MeshRenderer")}));
    o["tag"] = std::move(tag);
    return o;
}

// A route of waypoints at `points`, named WP0, WP1, ...
json route(const std::vector<Vec3>& points, json routeComponents = json::array()) {
    json kids = json::array();
    // The order of the children is the order of the route. The parent stands at the origin, so the
    // given points are also world positions.
    for (size_t i = 0; i < points.size(); ++i) kids.push_back(waypoint("WP" + std::to_string(i), points[i]));
    return object("Route", {}, std::move(routeComponents), std::move(kids));
}

// The walking NPC: controller, animated model, walker and evasion behaviour.
json walker(json walkerFields, Vec3 at = {}) {
    // The kinematic body from movingBox lets the walker make contact with the static waypoint
    // volumes. The model is referred to by its full path, so the walker must be a root object
    // named "Walker".
    json comps = movingBox();
    comps.push_back(component("NpcController", {{"animatedModel", "/Walker/Model"}}));
    comps.push_back(component("MyWayPointManager", std::move(walkerFields)));
    comps.push_back(component("EvadeAI", {{"evadeType", "followWayPoint"}}));
    return object("Walker", at, comps, json::array({object("Model", {}, json::array({component("Animator")}))}));
}

// Each leg from the origin through WP2 is 3 m, 9 m in all. At speed 10, which is 0.1 m per frame,
// that takes about 90 frames. On a looping route the way back from WP2 to WP0 is the diagonal,
// about 4.2 m.
const std::vector<Vec3> kTriangle = {{0, 0, 3}, {3, 0, 3}, {3, 0, 0}};

class WaypointWalkerTest : public WorldFixture {
protected:
    MyWayPointManager* walkerOf() { return comp<MyWayPointManager>("/Walker"); }
    // The walker's targets, one entry per change ("-" when idle), over `n` frames.
    std::vector<std::string> targetsOver(int n) {
        // The target is read before each frame is stepped, so the list begins with the state at
        // the time of the call and leaves out the result of the last frame. Equal neighbours are
        // merged: WP0, WP0, WP1 becomes WP0, WP1.
        std::vector<std::string> seen;
        for (int i = 0; i < n; ++i) {
            GameObject* t = walkerOf()->currentTarget();
            std::string name = t ? t->name : "-";
            if (seen.empty() || seen.back() != name) seen.push_back(name);
            frames(1);
        }
        return seen;
    }
};

struct SpeedCase {
    float sceneSpeed;
    float expectSpeed;
    friend void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "speed " << c.sceneSpeed << " -> " << c.expectSpeed; }
};

class WalkerSpeed : public WaypointWalkerTest, public ::testing::WithParamInterface<SpeedCase> {};

// Speeds below 10 are raised to 10 and higher ones are kept. Ten frames at 25 cover 2.5 m, far
// short of the waypoint at 50 m, so no arrival disturbs the measurement.
TEST_P(WalkerSpeed, RaisedToTenAndStepsHundredthsOfAMetrePerFrame) {
    // Far away waypoint on +z: the step per frame is exactly speed / 100.
    play(json::array({route({{0, 0, 50}}),
                      walker({{"waypoint", "/Route"}, {"speed", GetParam().sceneSpeed}, {"followOnStart", true}})}));
    EXPECT_FLOAT_EQ(walkerOf()->speed, GetParam().expectSpeed);
    // The walker already moves during the warm-up frames of play, so distance is measured from
    // here and not from its scene position.
    const float z0 = pos("/Walker").z;
    frames(10);
    EXPECT_NEAR(pos("/Walker").z - z0, 10 * GetParam().expectSpeed / 100, 1e-4);
}

// 0 and 5 lie below the minimum, 10 is exactly on it and 25 is above.
INSTANTIATE_TEST_SUITE_P(Speeds, WalkerSpeed,
                         ::testing::Values(SpeedCase{0, 10}, SpeedCase{5, 10}, SpeedCase{10, 10}, SpeedCase{25, 25}),
                         [](const auto& info) { return "Speed" + caseNumber(info.param.sceneSpeed); });

TEST_F(WaypointWalkerTest, PlainRouteEndsAtLastWaypointAndHandsTheNpcBack) {
    // followOnStart is left out, so the walker stays idle until evade() starts it.
    play(json::array({route(kTriangle), walker({{"waypoint", "/Route"}, {"speed", 10}})}));
    auto* evade = comp<EvadeAI>("/Walker");
    evade->evade();  // followWayPoint: starts the walker and takes the NPC from its controller
    ASSERT_TRUE(evade->evasion);
    EXPECT_TRUE(comp<NpcController>("/Walker")->navigationStopped());
    EXPECT_EQ(comp<Animator>("/Walker/Model")->state(), "run");

    // 200 frames allow 20 m, more than twice the route. The closing "-" shows that the walk ended
    // and did not begin again.
    EXPECT_EQ(targetsOver(200), (std::vector<std::string>{"WP0", "WP1", "WP2", "-"}));
    // Back with its controller at the last waypoint, in "idle".
    EXPECT_FALSE(evade->evasion);
    EXPECT_FALSE(comp<NpcController>("/Walker")->navigationStopped());
    EXPECT_EQ(comp<Animator>("/Walker/Model")->state(), "idle");
    // The index goes back to 0 at the end, so 0 alone does not tell a finished walk from a new
    // one; the moving flag does.
    EXPECT_EQ(walkerOf()->waypointNum(), 0);
    EXPECT_FALSE(walkerOf()->isMovingOnPoint());
    // The walk ends on contact with the volume, not at its centre, hence a tolerance of 0.5 m.
    EXPECT_LT(distance(pos("/Walker"), pos("/Route/WP2")), 0.5f);
    // Idle: it stays.
    const Vec3 rest = pos("/Walker");
    frames(30);
    EXPECT_EQ(pos("/Walker"), rest);
}

TEST_F(WaypointWalkerTest, LoopingRouteStartsOverWithoutEnd) {
    // At 0.2 m per frame, 400 frames cover 80 m, while a lap is a little over 10 m.
    play(json::array({route(kTriangle),
                      walker({{"waypoint", "/Route"}, {"speed", 20}, {"followOnStart", true}, {"walkLoop", true}})}));
    const std::vector<std::string> seen = targetsOver(400);
    const std::vector<std::string> cycle = {"WP0", "WP1", "WP2"};
    // Seven entries mean two full laps and the start of a third, so the wrap from WP2 to WP0 is
    // seen at least twice.
    ASSERT_GE(seen.size(), 7u);
    // An idle "-" between laps would shift the pattern and fail here, so this also shows that the
    // walker does not pause when it starts over.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cycle[i % 3]) << "change " << i;
    EXPECT_TRUE(walkerOf()->walking());
}

TEST_F(WaypointWalkerTest, AnyWayPointVolumeOnTheWayCountsAsAnArrival) {
    // A stray volume tagged "WayPoint" lies between the walker and WP0.
    play(json::array({route({{0, 0, 6}, {6, 0, 6}}), waypoint("Stray", {0, 0, 3}),
                      walker({{"waypoint", "/Route"}, {"speed", 10}, {"followOnStart", true}})}));
    frames(40);  // 4 m walked: past the stray volume, short of WP0
    EXPECT_LT(pos("/Walker").z, 5.0f);
    // WP0 was not reached, so the step to 1 comes from the stray volume. The walker gives up WP0
    // and turns towards WP1.
    EXPECT_EQ(walkerOf()->waypointNum(), 1);
    EXPECT_EQ(walkerOf()->currentTarget()->name, "WP1");
}

TEST_F(WaypointWalkerTest, VolumesOfOtherTagsAreNotArrivals) {
    play(json::array({route({{0, 0, 6}}), waypoint("Other", {0, 0, 3}, "Untagged"),
                      walker({{"waypoint", "/Route"}, {"speed", 10}, {"followOnStart", true}})}));
    frames(40);
    // An arrival would finish this route of one waypoint and set the index back to 0 as well. The
    // target still being WP0 is what shows that the volume was ignored.
    EXPECT_EQ(walkerOf()->waypointNum(), 0);
    EXPECT_EQ(walkerOf()->currentTarget()->name, "WP0");
}

TEST_F(WaypointWalkerTest, WaypointsArePulledToTheWalkersHeight) {
    // WP0 starts 4 m above the walker and WP1 5 m below it. At those heights the small boxes could
    // not touch, so arrivals depend on the waypoints being brought level.
    play(json::array({route({{0, 5, 3}, {3, -4, 3}}),
                      walker({{"waypoint", "/Route"}, {"speed", 10}, {"followOnStart", true}}, {0, 1, 0})}));
    EXPECT_FLOAT_EQ(pos("/Route/WP0").y, 1.0f);
    // Contact with WP0 comes after about 2.5 m, or 25 frames, so 35 frames cover the arrival and
    // the turn to WP1. Height is checked in every frame because a brief dip would not show at the
    // end.
    for (int i = 0; i < 35; ++i) {
        frames(1);
        ASSERT_FLOAT_EQ(pos("/Walker").y, 1.0f) << "frame " << i;
    }
    // Arrived at WP0 on the level, now heading for WP1, also pulled up.
    EXPECT_EQ(walkerOf()->waypointNum(), 1);
    EXPECT_FLOAT_EQ(pos("/Route/WP1").y, 1.0f);
}

TEST_F(WaypointWalkerTest, StartAfterAFinishedRouteBeginsAtTheFirstWaypoint) {
    play(json::array({route(kTriangle), walker({{"waypoint", "/Route"}, {"speed", 25}, {"followOnStart", true}})}));
    // At 0.25 m per frame the 9 m route needs about 36 frames, so 150 leave ample room.
    frames(150);
    // The walk must be over before the restart, since a start during a walk keeps the current
    // waypoint.
    ASSERT_FALSE(walkerOf()->walking());
    walkerOf()->startMovingOnWayPoint();
    EXPECT_EQ(walkerOf()->currentTarget()->name, "WP0");
    // The route has three waypoints, and 2 is the index of WP2.
    EXPECT_EQ(walkerOf()->lastwaypoint(), 2);
}

TEST_F(WaypointWalkerTest, StartDuringAWalkReaimsAtTheCurrentWaypoint) {
    play(json::array({route(kTriangle), walker({{"waypoint", "/Route"}, {"speed", 10}, {"followOnStart", true}})}));
    frames(45);  // past WP0
    // The restart proves something only while the walker is between WP0 and WP1; at index 0,
    // keeping the waypoint and starting over would look the same.
    ASSERT_EQ(walkerOf()->waypointNum(), 1);
    walkerOf()->startMovingOnWayPoint();
    EXPECT_EQ(walkerOf()->currentTarget()->name, "WP1");
}

TEST_F(WaypointWalkerTest, ArrivalBeforeTheFirstMovingFrameIsIgnored) {
    // followOnStart is left out so that the test itself chooses the moment of the start, after the
    // warm-up frames.
    play(json::array({route({{0, 0, 10}, {10, 0, 10}}), waypoint("Stray", {0, 0, 3}),
                      walker({{"waypoint", "/Route"}, {"speed", 10}})}));
    // Started and dropped into a "WayPoint" volume between frames: the contact comes in the
    // next physics step, before the walker's first moving frame.
    walkerOf()->startMovingOnWayPoint();
    place("/Walker", {0, 0, 3});
    frames(1);
    EXPECT_TRUE(walkerOf()->isMovingOnPoint());
    // The stray volume has the right tag and would count during a walk, so the index staying at 0
    // shows that the contact was dropped because it came too early.
    EXPECT_EQ(walkerOf()->waypointNum(), 0);
}

TEST_F(WaypointWalkerTest, StopMovingEndsTheWalkAndReturnsTheNpc) {
    play(json::array({route(kTriangle), walker({{"waypoint", "/Route"}, {"speed", 10}})}));
    comp<EvadeAI>("/Walker")->evade();
    // After about 4.5 m the walker is past WP0, so the index of 0 below is a reset and not the
    // starting value.
    frames(45);
    walkerOf()->stopMoving();
    EXPECT_FALSE(walkerOf()->walking());
    EXPECT_EQ(walkerOf()->waypointNum(), 0);
    EXPECT_FALSE(comp<EvadeAI>("/Walker")->evasion);
    const Vec3 rest = pos("/Walker");
    frames(20);
    EXPECT_EQ(pos("/Walker"), rest);
}

TEST_F(WaypointWalkerTest, MissingOrEmptyRoutesLeaveTheWalkerIdle) {
    // No route is assigned at first, so the start during play logs the request for one. The second
    // half assigns an object without children, which is reported with a different message.
    play(json::array({object("EmptyRoute", {}),
                      walker({{"speed", 10}, {"followOnStart", true}})}));
    EXPECT_TRUE(logged("Please assign a waypoint"));
    EXPECT_FALSE(walkerOf()->walking());

    walkerOf()->waypoint = at("/EmptyRoute");
    walkerOf()->startMovingOnWayPoint();
    EXPECT_TRUE(logged("the route \"EmptyRoute\" has no waypoints"));
    EXPECT_FALSE(walkerOf()->walking());
    frames(5);
    // The walker was placed at the origin, so this shows that neither failed start moved it.
    EXPECT_EQ(pos("/Walker"), Vec3{});
}

TEST_F(WaypointWalkerTest, PausedGameHoldsTheWalker) {
    play(json::array({route({{0, 0, 50}}), walker({{"waypoint", "/Route"}, {"speed", 10}, {"followOnStart", true}})}));
    rt->time().setTimeScale(0, "test");
    const Vec3 before = pos("/Walker");
    frames(30);
    EXPECT_EQ(pos("/Walker"), before);
    rt->time().setTimeScale(1, "test");
    // One frame after the pause gives one normal step, 10 / 100 = 0.1 m. The 30 paused frames are
    // not made up for, which would have added 3 m.
    frames(1);
    EXPECT_NEAR(pos("/Walker").z - before.z, 0.1f, 1e-5);
}

// `expectEnabled` is the state of the waypoint renderers after the start: off when hiding is asked
// for, otherwise still on.
struct MeshCase {
    bool disable;
    bool expectEnabled;
    friend void PrintTo(const MeshCase& c, std::ostream* os) { *os << (c.disable ? "markers hidden" : "markers kept"); }
};

class RouteMarkers : public WorldFixture, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(RouteMarkers, CollectsChildrenInOrderAndHidesMarkersWhenAsked) {
    play(json::array({route(kTriangle, json::array({component("DrawingWaypoint",
                                                              {{"disableMeshOnRunTime", GetParam().disable}})}))}));
    auto* drawing = comp<DrawingWaypoint>("/Route");
    // The loop below indexes three entries, so a wrong count has to stop the test here.
    ASSERT_EQ(drawing->wayPoints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "WP" + std::to_string(i);
        // Comparing names by index checks the order as well as the content: entry 0 must be WP0,
        // the first child.
        EXPECT_EQ(drawing->wayPoints[i]->name, name);
        EXPECT_EQ(comp<MeshRenderer>("/Route/" + name)->enabled(), GetParam().expectEnabled);
    }
    EXPECT_EQ(drawing->myTransform.get(), at("/Route"));
}

INSTANTIATE_TEST_SUITE_P(Markers, RouteMarkers, ::testing::Values(MeshCase{true, false}, MeshCase{false, true}),
                         [](const auto& info) { return std::string(info.param.disable ? "Hidden" : "Kept"); });

}  // namespace
}  // namespace scope::test
