// Mines: the kit's own detonation (once, for a body with a rigid body), the blast hook, and
// the mine hook for every entering collider after the mine's own rules.
#include <vector>

#include "KitFixture.h"
#include "kit/Mine.h"
#include "platform/colliders/Collider.h"

namespace scope::test {
namespace {

// The trigger spans x 5 to 7 and y 0.05 to 0.55, just clear of the ground's top at y 0, so the
// ground is not among the entering colliders. The player at the origin is 6 m away, outside the
// blast radius of 3.
const char* kMine = R"({"name": "Mine", "position": [6, 0.3, 0],
  "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.5, 2], "isTrigger": true}},
                 {"type": "Mine", "fields": {"blastRadius": 3, "blastDamage": 100}}]})";

class MineTest : public KitFixture {
protected:
    std::vector<std::string> entered;
    std::vector<BlastHit> blasts;
    // Overwritten at each entry, so it tells only about the latest one.
    bool explodedBeforeHook = false;
    void hook() {
        KitHooks::mineEntered.connect([this](Mine& m, GameObject& o) {
            entered.push_back(o.name);
            explodedBeforeHook = m.exploded();
        });
        KitHooks::blastHit.connect([this](const BlastHit& b) { blasts.push_back(b); });
    }
};

TEST_F(MineTest, AFleshColliderFallingIntoTheMineSetsItOffAndReachesTheHook) {
    // With no warm-up frames the hooks are connected before the first step. The ball's underside
    // falls from y 1.8 to the trigger's top at 0.55, about half a second under earth gravity, well
    // within the 1.5 s stepped.
    boot(rangeObjects("", std::string(kMine) + R"(, {"name": "Runner", "tag": "Flesh", "position": [6, 2, 0],
        "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody"}]})"),
         0);
    hook();
    seconds(1.5);
    ASSERT_EQ(entered, std::vector<std::string>{"Runner"});
    EXPECT_TRUE(explodedBeforeHook) << "the mine's own rule runs before the hook";
    EXPECT_TRUE(comp<Mine>("/Mine")->exploded());
    // A blast may report several objects, so the runner's hit is looked up by name. The pointer
    // into `blasts` holds because no frame runs after this.
    const BlastHit* onRunner = nullptr;
    for (auto& b : blasts)
        if (b.gameObject && b.gameObject->name == "Runner") onRunner = &b;
    ASSERT_NE(onRunner, nullptr) << "the blast caught the runner";
    EXPECT_TRUE(onRunner->isExplosion);
    EXPECT_FALSE(onRunner->isPlayer);
    EXPECT_GT(onRunner->damage, 0);
    EXPECT_EQ(onRunner->source, comp<Mine>("/Mine"));
}

TEST_F(MineTest, AColliderWithoutARigidBodyReachesTheHookWithoutSettingItOff) {
    boot(rangeObjects("", std::string(kMine) + R"(, {"name": "Post", "position": [20, 0.5, 0],
        "components": [{"type": "BoxCollider"}]})"));
    hook();
    Mine* mine = comp<Mine>("/Mine");
    // The post stands 14 m from the mine and never touches it, so the handler is called directly.
    mine->OnTriggerEnter(*comp<Collider>("/Post"));
    EXPECT_EQ(entered, std::vector<std::string>{"Post"});
    EXPECT_FALSE(mine->exploded());
    EXPECT_TRUE(blasts.empty());
    // A mine goes off only once; later entries still reach the hook.
    mine->Explode();
    // How many objects one blast reports depends on the scene, so the first explosion's count is
    // the baseline.
    const size_t firstBlast = blasts.size();
    mine->Explode();
    // The legs are tagged Flesh and have a rigid body, like the runner that set off the mine
    // above, so an unchanged blast count shows that a spent mine stays spent.
    mine->OnTriggerEnter(*comp<Collider>("/NPC/Legs"));
    EXPECT_EQ(blasts.size(), firstBlast);
    EXPECT_EQ(entered.size(), 2u);
}

TEST_F(MineTest, TheBlastHurtsAPlayerWithinItsRadiusOnly) {
    for (float x : {1.0f, 6.0f}) {
        SCOPED_TRACE(x);
        // Each pass boots a new host, so the player starts again with 100 hit points. This mine
        // has no collider and goes off only through the direct call.
        boot(rangeObjects("", R"({"name": "Mine", "position": [)" + std::to_string(x) +
                                  R"(, 0.25, 0], "components": [{"type": "Mine", "fields": {"blastRadius": 3, "blastDamage": 100}}]})"));
        comp<Mine>("/Mine")->Explode();
        if (x < 3) {
            EXPECT_LT(player()->hitPoints, 100);
        } else {
            EXPECT_EQ(player()->hitPoints, 100);
        }
    }
}

}  // namespace
}  // namespace scope::test
