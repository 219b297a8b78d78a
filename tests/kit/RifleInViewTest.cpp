// The rifle in view: a bolt-action rifle works its bolt after each shot, all the way back and
// home again before the next shot may go, however short its time between shots; a rifle with
// no bolt has nothing to work; the flash stands at the muzzle's marker.
#include <string>

#include "KitFixture.h"
#include "kit/RifleInView.h"

namespace scope::test {
namespace {

class RifleInViewTest : public KitFixture {
protected:
    // The range with the rifle's model (a barrel, a muzzle marker ahead of it and, when
    // `bolt`, a bolt with its handle), a rifle-in-view and a fire interval.
    void bootRifle(bool bolt, float fireInterval) {
        std::string objects = rangeObjects("", R"({"name": "View", "components": [{"type": "RifleInView"}]})");
        const std::string weapon = R"("emptySound": "click"}}])";
        std::string model = R"("emptySound": "click", "fireInterval": )" + std::to_string(fireInterval) +
                            R"(}}], "children": [{"name": "Model", "children": [
              {"name": "Barrel", "position": [0, 0, 0.6], "rotation": [90, 0, 0], "scale": [0.03, 0.4, 0.03]},
              {"name": "Muzzle", "position": [0, 0, 1.3]})" +
                            (bolt ? R"(, {"name": "Bolt", "position": [0, 0.02, -0.1], "children": [{"name": "Handle", "position": [0.05, 0, 0]}]})" : "") +
                            "]}]";
        objects.replace(objects.find(weapon), weapon.size(), model);
        boot(objects);
        view = comp<RifleInView>("/View");
        ASSERT_TRUE(view);
    }
    RifleInView* view = nullptr;
};

TEST_F(RifleInViewTest, ABoltGoesBackAndHomeBeforeTheNextShot) {
    // Fire intervals of the slowest rifle, a usual one, and one shorter than the bolt's own
    // cycle (which must then be hurried).
    for (float interval : {1.8f, 1.2f, 0.5f}) {
        SCOPED_TRACE(interval);
        bootRifle(true, interval);
        Transform& bolt = at("/Player/Weapons/Rifle/Model/Bolt")->transform();
        const Vec3 rest = bolt.localPosition;
        ASSERT_TRUE(rifle()->TryFire());
        float widest = 0, farthest = 0;
        for (float t = 0; t < interval - 0.02f; t += 1.0f / 60) {
            frames(1);
            widest = std::max(widest, view->boltOpen());
            farthest = std::max(farthest, rest.z - bolt.localPosition.z);
        }
        EXPECT_GT(widest, 0.95f) << "the bolt opened all the way";
        EXPECT_NEAR(farthest, view->boltTravel, 0.01f) << "and came back its full travel";
        EXPECT_EQ(view->boltOpen(), 0) << "home before the next shot may go";
        EXPECT_LT(distance(bolt.localPosition, rest), 1e-5f);
        EXPECT_LT(std::abs(dot(bolt.localRotation * Vec3::right(), Vec3::up())), 1e-4f) << "the handle turned down again";
    }
}

TEST_F(RifleInViewTest, ARifleWithNoBoltFlashesAtItsMuzzleAndWorksNothing) {
    bootRifle(false, 1);
    ASSERT_TRUE(rifle()->TryFire());
    frames(1);
    ASSERT_TRUE(view->flash());
    EXPECT_TRUE(view->flashing());
    Vec3 flash = view->flash()->transform().localPosition;
    EXPECT_NEAR(flash.z, 1.3f + 0.08f, 1e-4f) << "just ahead of the marker, not at the barrel's end (1.0 m)";
    for (int i = 0; i < 40; ++i) {
        frames(1);
        EXPECT_EQ(view->boltOpen(), 0);
    }
}

}  // namespace
}  // namespace scope::test
