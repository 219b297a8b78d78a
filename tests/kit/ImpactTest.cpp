// What a shot meets and what stays of it: the surface kind is chosen from the scene (a
// collider's own setting first, then the drawn part at the point), and the holes shots leave
// are capped, follow what they are in, and fade.
#include <vector>

#include "KitFixture.h"
#include "kit/Impacts.h"

namespace scope::test {
namespace {

// Targets on the range, all nearer than the NPC (30 m down +z) and off its line.
const char* kTargets = R"(
  {"name": "OfficeWall", "position": [-6, 6, 15], "scale": [6, 12, 0.4],
   "components": [{"type": "MeshRenderer", "fields": {"material": "office"}}, {"type": "BoxCollider"}]},
  {"name": "Flats", "position": [6, 6, 15], "scale": [6, 12, 0.4],
   "components": [{"type": "MeshRenderer", "fields": {"material": "residential"}}, {"type": "BoxCollider"}]},
  {"name": "Shelter", "position": [2, 1.5, 10], "scale": [1.5, 2, 0.1],
   "components": [{"type": "MeshRenderer", "fields": {"material": "glass"}}, {"type": "BoxCollider"}]},
  {"name": "Van", "position": [-2, 1, 10], "scale": [1.5, 2, 0.5],
   "components": [{"type": "MeshRenderer"}, {"type": "BoxCollider", "fields": {"surface": "metal"}}]},
  {"name": "Crate", "position": [-2, 3.5, 10], "scale": [1, 1, 1],
   "components": [{"type": "MeshRenderer", "fields": {"material": "glass"}},
                  {"type": "BoxCollider", "fields": {"surface": "wood"}}]},
  {"name": "Pillar", "position": [4, 7, 10], "scale": [1, 1, 1],
   "components": [{"type": "MeshRenderer"}, {"type": "BoxCollider"}]},
  {"name": "Car", "position": [0, 4, 12],
   "components": [{"type": "BoxCollider", "fields": {"size": [2, 1.6, 1], "center": [0, 0.8, 0]}}],
   "children": [
     {"name": "Body", "position": [0, 0.4, 0], "scale": [2, 0.8, 1], "components": [{"type": "MeshRenderer"}]},
     {"name": "Cabin", "position": [0, 1.2, 0], "scale": [1.6, 0.8, 0.9],
      "components": [{"type": "MeshRenderer", "fields": {"material": "glass"}}]}]})";

class Impacts : public KitFixture {
protected:
    std::vector<ShotHit> hits;
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects("", kTargets));
        KitHooks::shotHit.connect([this](const ShotHit& h) { hits.push_back(h); });
    }
    // The surface of what a shot at `point` strikes, and its name.
    GameObject* shootAt(Vec3 point, SurfaceKind& surface) {
        hits.clear();
        EXPECT_TRUE(look()->aimAt(point));
        rifle()->magazineAmmo = rifle()->magazineSize;
        rifle()->TryFire();
        if (hits.size() != 1) return nullptr;
        surface = hits[0].surface;
        return hits[0].hit.gameObject;
    }
};

TEST_F(Impacts, TheSurfaceComesFromTheSceneAndTheDrawnPartAtThePoint) {
    // The office wall's foot is at y 0; its window cells are 1.8 m wide and 3.6 m high, panes
    // in the middle of each, a ledge band at the foot of each floor. The flats' cells are 2.6 by 3.1.
    struct Case {
        const char* what;
        Vec3 aim;
        const char* object;
        SurfaceKind want;
    } cases[] = {
        {"an office pane", {-6, 5.4f, 14.8f}, "OfficeWall", SurfaceKind::Glass},
        {"an office ledge between floors", {-6, 3.7f, 14.8f}, "OfficeWall", SurfaceKind::Concrete},
        {"a shop window of the office", {-6, 1.2f, 14.8f}, "OfficeWall", SurfaceKind::Glass},
        {"the flats between two windows", {6 + 1.04f, 4.8f, 14.8f}, "Flats", SurfaceKind::Concrete},
        {"a window of the flats", {6, 4.8f, 14.8f}, "Flats", SurfaceKind::Glass},
        {"a glass shelter", {2, 1.5f, 9.95f}, "Shelter", SurfaceKind::Glass},
        {"a van its scene calls metal", {-2, 1, 9.75f}, "Van", SurfaceKind::Metal},
        {"a crate drawn as glass, set to wood", {-2, 3.5f, 9.5f}, "Crate", SurfaceKind::Wood},
        {"a plain pillar", {4, 7, 9.5f}, "Pillar", SurfaceKind::Concrete},
        {"a car's glass cabin", {0, 5.2f, 11.5f}, "Car", SurfaceKind::Glass},
        {"a car's plain body", {0, 4.4f, 11.5f}, "Car", SurfaceKind::Concrete},
        {"the walkable ground", {0, 0, 6}, "Ground", SurfaceKind::Ground},
        {"the NPC's head", {0, 1.7f, 30}, "Head", SurfaceKind::Body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceKind got = SurfaceKind::Auto;
        GameObject* struck = shootAt(c.aim, got);
        ASSERT_NE(struck, nullptr) << "the shot hit something";
        EXPECT_EQ(struck->name, c.object);
        EXPECT_EQ(surfaceName(got), surfaceName(c.want));
    }
}

TEST_F(Impacts, AnUnknownSurfaceNameIsASceneErrorThatNamesIt) {
    data.write("build.json", R"({"start": "Range", "scenes": {"Range": "scenes/Range.json"}})");
    data.write("scenes/Range.json", R"({"objects": [{"name": "Wall", "components": [
        {"type": "BoxCollider", "fields": {"surface": "plastic"}}]}]})");
    HostOptions o = options;
    o.dataDir = data.path();
    o.profileDir = profile.path();
    o.memoryStore = true;
    host = std::make_unique<GameHost>(o);
    std::string err;
    EXPECT_FALSE(host->boot("", err));
    EXPECT_NE(err.find("plastic"), std::string::npos) << err;
    EXPECT_NE(err.find("surface"), std::string::npos) << err;
    EXPECT_NE(err.find("concrete"), std::string::npos) << "the names it takes: " << err;
}

TEST_F(Impacts, HolesAreCappedFollowTheirObjectAndFade) {
    ImpactRecord& record = ImpactRecord::of(rt());
    GameObject* van = at("/Van");
    GameObject* pillar = at("/Pillar");
    std::vector<SurfaceKind> heard;
    KitHooks::impact.connect([&](const Impact& i) { heard.push_back(i.surface); });

    // More holes than the cap: the oldest make way, the newest stay, in order.
    const size_t cap = ImpactRecord::kMaxHoles, extra = 5;
    for (size_t i = 0; i < cap + extra; ++i)
        record.report(rt(), {{static_cast<float>(i), 0, 0}, {0, 0, -1}, SurfaceKind::Concrete, nullptr});
    ASSERT_EQ(record.holes().size(), cap);
    EXPECT_FLOAT_EQ(record.holes()[0].point.x, static_cast<float>(extra)) << "the first five are gone";
    EXPECT_FLOAT_EQ(record.holes()[cap - 1].point.x, static_cast<float>(cap + extra - 1));
    EXPECT_EQ(heard.size(), cap + extra) << "every impact is heard, kept as a hole or not";

    // A person keeps no hole; a hole in a van moves with it; one in a hidden pillar is not shown.
    record.report(rt(), {{0, 1.7f, 30}, {0, 0, -1}, SurfaceKind::Body, at("/NPC/Head")});
    EXPECT_EQ(record.holes()[cap - 1].point.x, static_cast<float>(cap + extra - 1)) << "no hole in a person";
    record.report(rt(), {{-2, 1, 9.75f}, {0, 0, -1}, SurfaceKind::Metal, van});
    record.report(rt(), {{4, 7, 9.5f}, {0, 0, -1}, SurfaceKind::Concrete, pillar});
    const auto& vanHole = record.holes()[cap - 2];
    const auto& pillarHole = record.holes()[cap - 1];
    van->transform().setPosition(van->transform().position() + Vec3{5, 0, 0});
    van->transform().setRotation(Quat::angleAxis(90, Vec3::up()));
    double now = rt().time().time;
    auto placed = record.place(vanHole, now);
    EXPECT_LT(distance(placed.point, van->transform().position() + Quat::angleAxis(90, Vec3::up()) * Vec3{0, 0, -0.25f}),
              1e-3f)
        << "on the van's front face, wherever the van went";
    EXPECT_LT(distance(placed.normal, Quat::angleAxis(90, Vec3::up()) * Vec3{0, 0, -1}), 1e-4f);
    EXPECT_FLOAT_EQ(placed.alpha, 1);
    pillar->SetActive(false);
    EXPECT_FLOAT_EQ(record.place(pillarHole, now).alpha, 0) << "hidden with its pillar";

    // A hole stays for a minute and fades over its last seconds.
    const double stay = ImpactRecord::kHoleSeconds, fade = ImpactRecord::kHoleFade;
    EXPECT_FLOAT_EQ(record.place(vanHole, now + stay - fade - 1).alpha, 1);
    EXPECT_NEAR(record.place(vanHole, now + stay - fade / 2).alpha, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(record.place(vanHole, now + stay + 1).alpha, 0);

    // A new scene starts clean.
    rt().LoadScene("Range");
    frames(2);
    EXPECT_EQ(ImpactRecord::find(rt()), nullptr);
    EXPECT_EQ(ImpactRecord::of(rt()).holes().size(), 0u);
}

TEST_F(Impacts, AHoleAtABoxsEdgeShrinksToLieOnItsFace) {
    // Fronts: the pillar's at z 9.5 (x 3.5..4.5, y 6.5..7.5), the van's at z 9.75 (x -2.75..-1.25),
    // the shelter's at z 9.95 (x 1.25..2.75), the car's collider raised 0.8 m (y 4..5.6).
    struct Case {
        const char* what;
        Vec3 point;
        SurfaceKind surface;
        const char* object;  // null: struck nothing the record knows
        float width;         // 0: no hole
    } cases[] = {
        {"the middle of the pillar", {4, 7, 9.5f}, SurfaceKind::Concrete, "/Pillar", 0.18f},
        {"5 cm from the pillar's side", {4.45f, 7, 9.5f}, SurfaceKind::Concrete, "/Pillar", 0.1f},
        {"4 cm under the pillar's top", {4, 7.46f, 9.5f}, SurfaceKind::Concrete, "/Pillar", 0.08f},
        {"at the pillar's very edge", {4.49f, 7, 9.5f}, SurfaceKind::Concrete, "/Pillar", 0},
        {"the van's front by its side", {-1.29f, 1, 9.75f}, SurfaceKind::Metal, "/Van", 0.08f},
        {"a glass star in the middle of the shelter", {2, 1.5f, 9.95f}, SurfaceKind::Glass, "/Shelter", 0.5f},
        {"a glass star by the shelter's side", {2.65f, 1.5f, 9.95f}, SurfaceKind::Glass, "/Shelter", 0.2f},
        {"the car's body above its collider's foot", {0, 4.05f, 11.5f}, SurfaceKind::Concrete, "/Car", 0.1f},
        {"the pillar's top, seen from above", {4.46f, 7.5f, 10}, SurfaceKind::Concrete, "/Pillar", 0.08f},
        {"nothing to fit on", {0, 0, 0}, SurfaceKind::Concrete, nullptr, 0.18f},
    };
    ImpactRecord& record = ImpactRecord::of(rt());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 normal = c.point.y == 7.5f ? Vec3{0, 1, 0} : Vec3{0, 0, -1};
        size_t before = record.holes().size();
        record.report(rt(), {c.point, normal, c.surface, c.object ? at(c.object) : nullptr});
        if (c.width == 0) {
            EXPECT_EQ(record.holes().size(), before) << "too near the edge for any hole";
            continue;
        }
        ASSERT_EQ(record.holes().size(), before + 1);
        EXPECT_NEAR(record.holes()[before].width, c.width, 1e-3f);
    }
}

}  // namespace
}  // namespace scope::test
