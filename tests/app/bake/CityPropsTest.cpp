// The shipped city's street furniture is solid to shots: what a shot at a prop strikes, and
// the impact it gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "ShippedGame.h"
#include "kit/Surfaces.h"
#include "platform/GameObject.h"
#include "platform/colliders/Physics.h"

namespace scope::test {
namespace {

// The shipped city: every parked car, bus shelter, bench, lamp post and tree trunk is struck
// by a ray at it (from just off the face a sniper on a roof or in the street sees) and gives
// the impact of what it is made of.
TEST(CityProps, EveryStreetPropStopsAShotWithItsOwnSurface) {
    ShippedGame game;
    Runtime& rt = game.rt;
    rt.loadSceneNow("MainScene");
    rt.frame(1.0f / 60);

    // A ray from `off` (in the part's own frame, its unit box spanning +-0.5) to `at`.
    struct Kind {
        const char* what;
        const char* group;         // under /City
        std::string_view ending;   // of the part's name
        bool busStop;              // a part of a bus shelter (named BusStopN...) or not
        std::string_view without;  // what its name does not hold
        Vec3 off, at;
        SurfaceKind want;
    } kinds[] = {
        {"a parked car's bonnet", "Parked", "Body", false, "", {0, 1.5f, 0.4f}, {0, 0, 0.4f}, SurfaceKind::Metal},
        {"a parked car's side", "Parked", "Body", false, "", {1.5f, 0, 0.4f}, {0, 0, 0.4f}, SurfaceKind::Metal},
        {"a parked car's windows", "Parked", "Cabin", false, "", {0, 1.5f, 0}, {}, SurfaceKind::Glass},
        {"a car in a car park", "Squares", "Body", false, "", {0, 1.5f, 0.4f}, {0, 0, 0.4f}, SurfaceKind::Metal},
        {"a bus shelter's roof", "Furniture", "Roof", true, "", {0, 4, 0}, {}, SurfaceKind::Metal},
        {"a bus shelter's glass", "Furniture", "Back", true, "Bench", {0, 0.25f, -8}, {0, 0.25f, 0}, SurfaceKind::Glass},
        {"a bench seat in a square", "Squares", "Seat", false, "", {0, 4, 0}, {}, SurfaceKind::Wood},
        {"a lamp post", "Furniture", "Post", false, "", {3, 0, 0}, {}, SurfaceKind::Metal},
        {"a tree trunk on an avenue", "Furniture", "Trunk", false, "", {3, 0.5f, 0}, {0, 0.5f, 0}, SurfaceKind::Wood},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        GameObject* group = rt.FindPath(std::string("/City/") + k.group);
        ASSERT_NE(group, nullptr);
        int seen = 0;
        std::map<std::string, int> missed;
        for (GameObject* part : group->children()) {
            const std::string& n = part->name;
            if (!n.ends_with(k.ending) || n.starts_with("BusStop") != k.busStop) continue;
            if (!k.without.empty() && n.find(k.without) != std::string::npos) continue;
            ++seen;
            const Transform& t = part->transform();
            const Vec3 from = t.TransformPoint(k.off), to = t.TransformPoint(k.at);
            RaycastHit hit;
            if (!Physics::Linecast(rt, from, to, hit)) {
                ++missed[n + ": nothing"];
            } else if (hit.gameObject != part) {
                ++missed[n + ": " + hit.gameObject->name];
            } else {
                EXPECT_EQ(surfaceName(surfaceOf(hit)), surfaceName(k.want)) << n;
            }
        }
        EXPECT_GT(seen, 0) << "the city has none";
        std::string first = missed.empty() ? "" : missed.begin()->first;
        EXPECT_TRUE(missed.empty()) << missed.size() << " of " << seen << " not struck first, e.g. " << first;
    }
}

}  // namespace
}  // namespace scope::test
