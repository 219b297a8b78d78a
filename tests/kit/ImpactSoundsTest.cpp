// Impact sounds: each surface's clip where the shot struck, and nothing once the component is
// off or gone.
#include <gtest/gtest.h>

#include "kit/ImpactSounds.h"
#include "kit/KitHooks.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Impacts are emitted straight through the static KitHooks::impact, with no rifle or shot, and
// judged by what the runtime's sound log gained. Each test boots a scene with one ImpactSounds
// component, with a clip per surface, and a crate to be struck.
class ImpactSoundsTest : public RuntimeFixture {
protected:
    void SetUp() override {
        // The hooks are static and outlive a test, so listeners left by an earlier one go first.
        // This has to come before start(): clearing afterwards would also drop what the scene's
        // own component connected.
        KitHooks::clear();
        buildList({"S"});
        scene("S", R"({"objects": [
          {"name": "Sounds", "components": [{"type": "ImpactSounds", "fields": {
            "concrete": "impact", "glass": "impact_glass", "metal": "impact_metal",
            "wood": "impact_wood", "ground": "impact_dirt", "body": "hit_body"}}]},
          {"name": "Crate"}]})");
        start("S");
    }
    void TearDown() override { KitHooks::clear(); }
    // The clips started by one impact on the crate at `point`.
    std::vector<const SoundLogEntry*> strike(SurfaceKind surface, Vec3 point = {1, 2, 3}) {
        // The mark is taken before the emit, so since() returns this impact's sounds alone. No
        // frame runs in between: the clip must be logged during emit itself.
        uint64_t mark = rt->audio().logged();
        KitHooks::impact.emit(Impact{point, {0, 0, -1}, surface, at("/Crate")});
        return rt->audio().since(mark);
    }
};

TEST_F(ImpactSoundsTest, EachSurfaceSoundsWhereItWasStruck) {
    const std::pair<SurfaceKind, const char*> cases[] = {
        {SurfaceKind::Concrete, "impact"},    {SurfaceKind::Glass, "impact_glass"},
        {SurfaceKind::Metal, "impact_metal"}, {SurfaceKind::Wood, "impact_wood"},
        {SurfaceKind::Ground, "impact_dirt"}, {SurfaceKind::Body, "hit_body"},
        {SurfaceKind::Auto, "impact"},  // unresolved: as the game resolves it, concrete
    };
    for (auto [surface, clip] : cases) {
        auto heard = strike(surface, {4, 5, 6});
        // Stops the test here, since heard[0] below needs an entry.
        ASSERT_EQ(heard.size(), 1u) << clip;
        EXPECT_EQ(heard[0]->clip, clip);
        EXPECT_TRUE(heard[0]->positional);
        EXPECT_EQ(heard[0]->position, (Vec3{4, 5, 6}));
        EXPECT_EQ(heard[0]->source, "Crate");
    }
}

TEST_F(ImpactSoundsTest, SilentWhenOffOrGone) {
    GameObject* sounds = at("/Sounds");
    sounds->GetComponent<ImpactSounds>()->setEnabled(false);
    EXPECT_TRUE(strike(SurfaceKind::Metal).empty());
    sounds->GetComponent<ImpactSounds>()->setEnabled(true);
    // Exactly one: a listener connected twice by the off and on would log two.
    EXPECT_EQ(strike(SurfaceKind::Metal).size(), 1u) << "heard again once back on";
    rt->Destroy(sounds);
    frames(1);
    EXPECT_TRUE(strike(SurfaceKind::Metal).empty());
}

}  // namespace
}  // namespace scope::test
