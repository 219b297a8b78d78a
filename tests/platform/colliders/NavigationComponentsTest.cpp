// Navigation agents walking meshes built from the scene's colliders.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ColliderTestSupport.h"
#include "platform/colliders/NavAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshFile.h"

namespace scope::test {
namespace {

// A 30 x 30 m walkable ground (top at y = 0) cut by a 3 m high wall from x = -15 to x = 5
// along z = 0: from south to north the only way is around the wall's east end.
const char* kYard = R"(
    {"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [30, 1, 30], "walkable": true}}]},
    {"name": "Wall", "position": [-5, 1.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [20, 3, 1]}}]},
    {"name": "Walker", "position": [-5, 0, -8], "components": [{"type": "NavAgent"}]})";

// Lies 16 m due north of the walker's start at (-5, 0, -8), with the wall in between.
const Vec3 kNorth{-5, 0, 8};

// Leaves out the height, because an agent on the mesh may stand a little above or below the
// ground.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavigationComponents : public ColliderFixture {
protected:
    // The pointer belongs to the loaded scene and has to be fetched again after each load.
    NavAgent* agent(const std::string& path = "/Walker") { return comp<NavAgent>(path); }
    Vec3 pos(const std::string& path = "/Walker") { return at(path)->transform().position(); }
};

TEST_F(NavigationComponents, AgentWalksAroundASceneObstacleAndAReloadReusesTheMesh) {
    NavMeshCache::clear();
    // The cache's counters run across runtimes and tests, so the test compares differences, while
    // the counters of nav begin anew with each load().
    const size_t buildsBefore = NavMeshCache::buildCount();
    load(kYard);
    ASSERT_TRUE(nav->hasMesh());
    NavAgent* a = agent();
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(kNorth));
    frames(1);
    // The shortest line touches the wall's east corners at (5, -0.5) and (5, 0.5): 12.5 m + 1 m +
    // 12.5 m = 26 m. The limit of 24 leaves slack and still rules out the straight line.
    EXPECT_GT(a->remainingDistance(), 24.0f) << "around the wall end, not the 16 m straight line";

    // Starts below any x on the ground, which spans -15 to 15, so the first frame replaces it.
    float eastmost = -100;
    bool faced = false;
    // Ends on arrival or after 900 frames, 15 s at 60 frames a second; an agent that is still on
    // its way then fails the distance check after the loop.
    for (int i = 0; i < 900 && a->remainingDistance() > 0.0f; ++i) {
        frames(1);
        Vec3 p = pos();
        eastmost = std::max(eastmost, p.x);
        // This is the wall's footprint: it is 1 m thick around z = 0 and ends at x = 5.
        ASSERT_FALSE(p.x < 5.0f && std::abs(p.z) < 0.5f) << "walked through the wall at frame " << i;
        ASSERT_GT(p.y, -0.05f);
        ASSERT_LT(p.y, 0.15f) << "kept on the mesh";
        Vec3 v = a->velocity();
        // Heading is judged only above 3 m/s, where the direction of the velocity means something
        // and the division is well away from zero. A cosine over 0.95 allows about 18 degrees, and
        // one such frame is enough.
        if (!faced && std::hypot(v.x, v.z) > 3.0f) {
            Vec3 f = at("/Walker")->transform().forward();
            faced = (f.x * v.x + f.z * v.z) / std::hypot(v.x, v.z) > 0.95f;
        }
    }
    EXPECT_GT(eastmost, 5.0f);
    EXPECT_LT(flatDistance(pos(), kNorth), 0.3f);
    EXPECT_TRUE(faced) << "turned toward the walking direction";

    // The same runtime loads the scene again, so nav keeps counting: two loads, one build. The
    // walker is a new object now, hence the fresh agent() calls instead of a.
    rt->loadSceneNow("S");
    EXPECT_EQ(nav->meshBuilds(), 1u);
    EXPECT_EQ(nav->meshLoads(), 2u);
    EXPECT_EQ(NavMeshCache::buildCount() - buildsBefore, 1u) << "the second load found the mesh cached";
    EXPECT_TRUE(agent()->isOnNavMesh());
    EXPECT_TRUE(agent()->SetDestination(kNorth));
}

TEST_F(NavigationComponents, SceneWithoutWalkableCollidersHasNoMeshAndAgentsStayPut) {
    // The crate has a collider but lacks the walkable flag, so there is geometry and still nothing
    // to build a mesh from.
    load(R"({"name": "Crate", "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]},
            {"name": "Walker", "position": [0, 0.5, 0], "components": [{"type": "NavAgent"}]})");
    EXPECT_FALSE(nav->hasMesh());
    NavAgent* a = agent();
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({3, 0, 3}));
    EXPECT_TRUE(std::isinf(a->remainingDistance()));
    EXPECT_FALSE(a->hasPath());
    frames(30);
    // Compared exactly: an agent without a mesh must not be snapped or nudged, not even in height.
    EXPECT_EQ(pos(), (Vec3{0, 0.5f, 0}));
    EXPECT_TRUE(logged("has no walkable collider"));
}

TEST_F(NavigationComponents, StoppingSpeedPauseAndWarpsApplyAtRunTime) {
    load(R"(
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [60, 1, 60], "walkable": true}}]},
        {"name": "Walker", "position": [-20, 0, 0], "components": [{"type": "NavAgent"}]},
        {"name": "Idle", "position": [-20, 0, 10], "components": [
            {"type": "NavAgent", "fields": {"isStopped": true, "speed": 6}}]})");
    NavAgent* a = agent();
    NavAgent* idle = agent("/Idle");
    ASSERT_TRUE(a->SetDestination({20, 0, 0}));
    // A stopped agent still accepts a destination; being stopped holds back the walking, not the
    // order.
    ASSERT_TRUE(idle->SetDestination({20, 0, 10}));
    frames(60);
    EXPECT_GT(pos().x, -18.0f);
    EXPECT_TRUE(idle->isStopped());
    EXPECT_LT(flatDistance(pos("/Idle"), {-20, 0, 10}), 0.01f) << "stopped from the scene data";

    // Distance walked in one second (60 frames) after a settling second, at each speed.
    auto walked = [&](float speed) {
        // The settling second keeps the change from the former speed out of the measurement.
        // Measuring x alone is enough, as the route runs along z = 0. The two calls below use up
        // about 10 m of the 40 m route, so the agent does not arrive in between.
        a->speed = speed;
        frames(60);
        float x0 = pos().x;
        frames(60);
        return pos().x - x0;
    };
    EXPECT_NEAR(walked(1.0f), 1.0f, 0.1f);
    EXPECT_NEAR(walked(4.0f), 4.0f, 0.2f);

    a->setStopped(true);
    Vec3 held = pos();
    frames(30);
    EXPECT_LT(flatDistance(pos(), held), 1e-3f);
    a->setStopped(false);

    rt->time().setTimeScale(0, "test");
    held = pos();
    frames(30);
    EXPECT_EQ(pos(), held) << "no walking while paused";

    // Done while time is still paused and checked without a frame in between, so the move cannot
    // come from a simulation step.
    a->Warp({0, 0, 15});
    EXPECT_LT(flatDistance(pos(), {0, 0, 15}), 0.01f) << "the object moves with the warp at once";
    rt->time().setTimeScale(1, "test");
    at("/Walker")->transform().setPosition({0, 0, -15});  // moved by game code
    frames(1);
    // The tolerance covers the step taken in that frame: at 4 m/s it is about 0.07 m.
    EXPECT_LT(flatDistance(pos(), {0, 0, -15}), 0.2f) << "the agent follows the object there";
    // No new destination is set after the warp and the move, so the old one must have survived
    // both. The way left is 25 m, a little over 6 s at 4 m/s.
    EXPECT_TRUE(stepUntil([&] { return a->remainingDistance() <= 0.0f; }, 15, "the agent to arrive"));
    EXPECT_LT(flatDistance(pos(), {20, 0, 0}), 0.3f) << "and still reaches its destination";
    EXPECT_LT(flatDistance(pos("/Idle"), {-20, 0, 10}), 0.01f);
}

TEST_F(NavigationComponents, LevelUsesItsBakedMeshUntilItsGeometryChanges) {
    load(kYard);
    const std::filesystem::path baked = NavigationSystem::bakedMeshFile(dir.path(), "S");
    std::string error;
    // The hash of geometry and mesh settings is stored with the mesh; the later loads depend on it
    // to tell a matching file from a stale one.
    ASSERT_TRUE(NavMeshFile::write(
        baked, NavMeshFile::encode(*nav->mesh(), NavMeshCache::hashOf(nav->gatherGeometry(), nav->meshSettings)), error))
        << error;

    // Without this the mesh of the first load would come from memory and the file would not be
    // read.
    NavMeshCache::clear();  // a new start of the game
    size_t loads = NavMeshCache::fileLoads();
    load(kYard);
    EXPECT_EQ(nav->meshBuilds(), 0u);
    EXPECT_EQ(NavMeshCache::fileLoads(), loads + 1);
    ASSERT_TRUE(agent()->SetDestination(kNorth));
    frames(1);
    EXPECT_GT(agent()->remainingDistance(), 24.0f) << "the baked mesh knows the wall";

    // The wall moved 10 m east after baking (now x from -5 to 15): the way north is round its
    // west end, much shorter.
    NavMeshCache::clear();
    // Only the wall's position matches this text, and 12 is its length. The baked file stays in
    // place, so it now describes the old yard.
    std::string moved = kYard;
    moved.replace(moved.find("[-5, 1.5, 0]"), 12, "[5, 1.5, 0]");
    load(moved);
    EXPECT_EQ(nav->meshBuilds(), 1u);
    EXPECT_TRUE(logged("S.navmesh is stale"));
    // Builds once more from the same geometry and compares the bytes, which shows that the level
    // uses a mesh of the moved wall and not the baked one.
    const auto fresh = NavMeshBuilder(nav->meshSettings).build(nav->gatherGeometry());
    const auto a = nav->mesh()->tileData(), b = fresh->tileData();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    ASSERT_TRUE(agent()->SetDestination(kNorth));
    frames(1);
    EXPECT_LT(agent()->remainingDistance(), 18.0f);
    // Start and goal both have x = -5, so a second corner further west can only be the turn around
    // the wall.
    EXPECT_LT(nav->mesh()->findPath({-5, 0, -8}, kNorth).corners.at(1).x, -5.0f) << "round the west end";
}

}  // namespace
}  // namespace scope::test
