// Building navigation meshes from level geometry and querying them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "NavTestScenes.h"
#include "platform/navigation/NavError.h"

namespace scope {
namespace {

using navtest::kNorth;
using navtest::kSouth;

// Runs one build and hands back the NavError text, or "(no error)" when the build succeeds. That
// fallback contains none of the fragments the cases look for, so bad input that builds without
// complaint fails the search.
std::string buildError(const NavGeometry& g, const NavMeshSettings& s = {}) {
    try {
        NavMeshBuilder(s).build(g);
    } catch (const NavError& e) {
        return e.what();
    }
    return "(no error)";
}

struct BadInput {
    const char* name;
    std::function<void(NavGeometry&, NavMeshSettings&)> spoil;
    const char* expected;  // part of the error message
};

TEST(NavMeshBuilder, BadInputGivesAnErrorNamingTheProblem) {
    const BadInput cases[] = {
        {"empty", [](NavGeometry& g, NavMeshSettings&) { g = {}; }, "empty"},
        {"obstacles only", [](NavGeometry& g, NavMeshSettings&) { g = {}; g.addObstacle({}, {1, 1, 1}); },
         "empty"},
        {"ragged indices", [](NavGeometry& g, NavMeshSettings&) { g.indices.pop_back(); }, "multiple of 3"},
        {"index out of range", [](NavGeometry& g, NavMeshSettings&) { g.indices[4] = 99; },
         "triangle 1 uses vertex 99"},
        {"NaN vertex", [](NavGeometry& g, NavMeshSettings&) { g.vertices[2].y = std::nanf(""); },
         "vertex 2 is not finite"},
        {"mask size", [](NavGeometry& g, NavMeshSettings&) { g.walkable = {1}; }, "walkable mask has 1"},
        {"flat obstacle", [](NavGeometry& g, NavMeshSettings&) { g.addObstacle({}, {1, 0, 1}); },
         "obstacle 0"},
        {"nothing walkable", [](NavGeometry& g, NavMeshSettings&) { g.walkable = {0, 0}; },
         "no walkable surface"},
        {"too steep", [](NavGeometry& g, NavMeshSettings& s) { g = {}; g.addQuad({0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}); (void)s; },
         "no walkable surface"},
        {"covered by obstacle", [](NavGeometry& g, NavMeshSettings&) { g.addObstacle({0, 1, 0}, {20, 1, 20}); },
         "no walkable surface"},
        {"cell size", [](NavGeometry&, NavMeshSettings& s) { s.cellSize = 0; }, "cellSize"},
        {"slope", [](NavGeometry&, NavMeshSettings& s) { s.agentMaxSlope = 90; }, "agentMaxSlope"},
        {"verts per polygon", [](NavGeometry&, NavMeshSettings& s) { s.maxVertsPerPolygon = 7; },
         "maxVertsPerPolygon"},
        {"level too large", [](NavGeometry& g, NavMeshSettings&) { g = {}; g.addGround(-5000, -5000, 5000, 5000); },
         "too large"},
    };
    for (const BadInput& c : cases) {
        NavGeometry g;
        // The sound starting level is 20 x 20 m and rebuilt for every case, so one spoiled input
        // cannot leak into the next. The out-of-range case writes indices[4]; with three indices
        // per triangle, 4 / 3 = 1, which is why its message names triangle 1.
        g.addGround(-10, -10, 10, 10);
        NavMeshSettings s;
        c.spoil(g, s);
        const std::string err = buildError(g, s);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err;
    }
}

TEST(NavMeshBuilder, FloorsWalkWhicheverWayTheyAreWound) {
    NavGeometry up, down;
    up.addGround(-10, -10, 10, 10);
    down = up;
    // Swapping the last two corners of a triangle reverses its winding and leaves the vertices
    // where they are, so both geometries cover the same floor and must give the same answers.
    for (std::size_t t = 0; t < down.triangleCount(); ++t) std::swap(down.indices[t * 3 + 1], down.indices[t * 3 + 2]);
    for (const NavGeometry* g : {&up, &down}) {
        auto mesh = NavMeshBuilder().build(*g);
        auto p = mesh->nearestPoint({3, 1, -2});
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->y, 0.0f, navtest::kMeshHeightSlack);
        auto len = mesh->pathLength({-8, 0, -8}, {8, 0, 8});
        ASSERT_TRUE(len.has_value());
        EXPECT_NEAR(*len, std::sqrt(2.0f) * 16.0f, 0.1f);
    }
}

TEST(NavMeshBuilder, ObstacleBlocksAndLeavesNoFloorInside) {
    // A 10 x 10 m building standing on the ground: hollow to the voxeliser, so without the
    // obstacle clearing its footprint the ground inside would be a walkable island.
    NavGeometry g;
    g.addGround(-20, -20, 20, 20);
    g.addObstacle({0, 5, 0}, {5, 5, 5}, 30.0f);
    auto mesh = NavMeshBuilder().build(g);
    auto p = mesh->nearestPoint({0, 0, 0}, {10, 5, 10});
    ASSERT_TRUE(p.has_value());
    // Back to the building's frame: the snapped point lies outside it by the agent radius.
    const Vec3 local = Quat::angleAxis(-30.0f, Vec3::up()) * *p;
    // In that frame the footprint is the square |x| <= 5, |z| <= 5, so the larger coordinate minus
    // 5 is positive just when the point is outside. A local point (5.5, 0, 1) gives 0.5.
    const float outside = std::max(std::abs(local.x), std::abs(local.z)) - 5.0f;
    EXPECT_GT(outside, 0.3f) << p->x << ", " << p->z;
    // Walking through it is impossible: the path goes around, longer than straight.
    auto len = mesh->pathLength({-10, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(len.has_value());
    EXPECT_GT(*len, 21.0f);
}

TEST(NavMesh, NearestPointSnapsOrReportsNothing) {
    // The yard mesh is built on first use and then shared by the tests that ask for it, so they
    // must only query it.
    const NavMesh& mesh = *navtest::wallYardMesh();
    auto above = mesh.nearestPoint({2, 1.5f, -5});
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->x, 2, 0.01f);
    EXPECT_NEAR(above->y, 0, navtest::kMeshHeightSlack);
    // The nearest floor is 80 m or more away on both axes, beyond the default search extents. The
    // next call finds floor from the same point because it passes larger ones.
    EXPECT_FALSE(mesh.nearestPoint({100, 0, 100}).has_value());
    EXPECT_TRUE(mesh.nearestPoint({100, 0, 100}, {200, 10, 200}).has_value());
    // Finding no floor is a normal result and comes back empty; a NaN position or a negative
    // extent is a caller error and throws.
    EXPECT_THROW(mesh.nearestPoint({std::nanf(""), 0, 0}), NavError);
    EXPECT_THROW(mesh.nearestPoint({}, {-1, 1, 1}), NavError);
}

TEST(NavMesh, PathGoesAroundTheWall) {
    const NavMesh& mesh = *navtest::wallYardMesh();
    NavPath path = mesh.findPath(kSouth, kNorth);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // Around the wall's east end: at least the two legs to the corner of the gap.
    const float viaGap = 2.0f * std::hypot(navtest::kWallEndX - kSouth.x, kNorth.z);
    // The legs are hypot(15, 8) = 17 m each, so viaGap is 34 m. The path has to be a little longer
    // because the agent's radius keeps it off the wall's corner, and 2 m is the most detour
    // accepted. A line through the wall would be only 16 m.
    EXPECT_GT(path.length, viaGap);
    EXPECT_LT(path.length, viaGap + 2.0f);
    bool passedEast = false;
    for (Vec3 c : path.corners) passedEast |= c.x > navtest::kWallEndX;
    EXPECT_TRUE(passedEast);
}

TEST(NavMesh, UnreachableDestinationIsPartialAndHasNoLength) {
    const NavMesh& mesh = *navtest::wallYardMesh();
    NavPath path = mesh.findPath(kSouth, navtest::kIsland);
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().x, 15.0f);  // ends at the yard's edge
    EXPECT_FALSE(mesh.pathLength(kSouth, navtest::kIsland).has_value());
    // Here the destination has no floor near it, which is Failed; the island does have floor but
    // no connection, which is Partial.
    EXPECT_EQ(mesh.findPath(kSouth, {0, 0, 100}).status, NavPathStatus::Failed);
}

TEST(NavMesh, RandomPointsAreRepeatableAndOnTheMesh) {
    const NavMesh& mesh = *navtest::wallYardMesh();
    auto sample = [&](unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        std::vector<Vec3> pts;
        for (int i = 0; i < 200; ++i) {
            auto p = mesh.randomPoint([&] { return u(rng); });
            EXPECT_TRUE(p.has_value());
            if (p) pts.push_back(*p);
        }
        return pts;
    };
    const std::vector<Vec3> a = sample(5);
    EXPECT_EQ(a, sample(5));
    EXPECT_NE(a, sample(6));
    int north = 0;
    for (Vec3 p : a) {
        auto on = mesh.nearestPoint(p, {0.05f, 0.2f, 0.05f});
        ASSERT_TRUE(on.has_value());
        EXPECT_LT(distance(*on, p), 0.05f);
        // The wall's footprint grown by 0.3 m for agent clearance: x below 10.3 and |z| below
        // 0.55. The x test also keeps the island, which straddles z = 0 from x = 17, from counting
        // as wall.
        const bool inWall = p.x < navtest::kWallEndX + 0.3f && std::abs(p.z) < navtest::kWallHalfThickness + 0.3f;
        EXPECT_FALSE(inWall) << p.x << ", " << p.z;
        north += p.z > 0 ? 1 : 0;
    }
    // An even spread over the area puts about 100 of the 200 points on each side; 60 to 140
    // tolerates chance but not a bias to one half.
    EXPECT_GT(north, 60);  // both halves of the yard are drawn from
    EXPECT_LT(north, 140);

    // Generators that break the [0, 1) contract are clamped, not trusted.
    for (float bad : {1.0f, 7.0f, -3.0f, std::nanf("")}) {
        // The generator returns the same value on each call, so every draw inside randomPoint is
        // out of range.
        auto p = mesh.randomPoint([bad] { return bad; });
        ASSERT_TRUE(p.has_value()) << bad;
        EXPECT_TRUE(mesh.nearestPoint(*p, {0.05f, 0.2f, 0.05f}).has_value()) << bad;
    }
    EXPECT_THROW(mesh.randomPoint(nullptr), NavError);
}

}  // namespace
}  // namespace scope
