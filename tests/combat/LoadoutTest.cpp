// The rifle carried into the level: the chosen model, crosshair, firing sound and alternative,
// and the finger-spun display rifle.
#include "CombatFixture.h"
#include "combat/GunActive.h"
#include "combat/PlayerActive.h"
#include "kit/WeaponController.h"
#include "platform/colliders/Rigidbody.h"

namespace scope::test {
namespace {

// Checks that one stored rifle number drives everything carried into the level. Six alternatives,
// models, crosshairs and sounds are built in parallel lists, PlayerActive and GunActive each pick
// their entry by the stored index, and the tests compare what is switched on. The index must be
// stored in the callback passed to play, because the components read it as the scene starts. The
// last test builds a scene of its own and feeds touches to a display rifle.
class Loadout : public CombatFixture {
protected:
    void playRack(std::optional<int> selected) {
        json objects = json::array();
        json players = json::array(), guns = json::array(), crosses = json::array(), sounds = json::array();
        json gunChildren = json::array();
        for (int i = 0; i < 6; ++i) {
            std::string n = std::to_string(i);
            // The scene had some alternatives on: they go off whatever their state.
            objects.push_back({{"name", "Alt" + n}, {"active", i % 2 == 0}});
            players.push_back("/Alt" + n);
            gunChildren.push_back({{"name", "Model" + n}, {"active", false}});
            gunChildren.push_back({{"name", "Cross" + n}, {"active", false}});
            guns.push_back("/Gun/Model" + n);
            crosses.push_back("/Gun/Cross" + n);
            sounds.push_back("shot_" + n);
        }
        objects.push_back({{"name", "Rack"}, {"components", {{{"type", "PlayerActive"}, {"fields", {{"players", players}}}}}}});
        objects.push_back({{"name", "Gun"},
                           {"components",
                            {{{"type", "WeaponController"}},
                             {{"type", "GunActive"},
                              {"fields", {{"SniperGuns", guns}, {"crosshairs", crosses}, {"fireSound", sounds}}}}}},
                           {"children", gunChildren}});
        play(objects, json::object(), [&] {
            if (selected) store().SetInt(keys::SelectedWeapon, *selected);
        });
    }
    // Returns every index still on, so a leftover shows up as well as a missing one. With 3 stored
    // the answer must be {3}, although 0, 2 and 4 started on and 3 started off.
    std::vector<int> activeAlternatives() {
        std::vector<int> on;
        for (int i = 0; i < 6; ++i)
            if (at("/Alt" + std::to_string(i))->activeSelf()) on.push_back(i);
        return on;
    }
};

TEST_F(Loadout, OnlyTheChosenRifleIsCarried) {
    struct Case {
        std::optional<int> stored;
        // Nothing stored means the first rifle; 3 is one that starts switched off, and 5 is the
        // last valid index.
        int expect;
    } cases[] = {{std::nullopt, 0}, {3, 3}, {5, 5}};
    for (const Case& c : cases) {
        playRack(c.stored);
        EXPECT_EQ(activeAlternatives(), std::vector<int>{c.expect});
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(at("/Gun/Model" + std::to_string(i))->activeSelf(), i == c.expect);
            EXPECT_EQ(at("/Gun/Cross" + std::to_string(i))->activeSelf(), i == c.expect);
        }
        EXPECT_EQ(at("/Gun")->GetComponent<WeaponController>()->fireSound.name, "shot_" + std::to_string(c.expect));
    }
}

TEST_F(Loadout, AStoredRifleTheSceneLacksIsReportedNotACrash) {
    // Valid indices are 0 to 5. PlayerActive and GunActive check the number separately and each
    // logs its own line, so both must fall back to the same entry 0 or the rifle and its crosshair
    // would disagree.
    playRack(9);
    EXPECT_EQ(activeAlternatives(), std::vector<int>{0}) << "the first rifle stands in";
    EXPECT_TRUE(loggedLine("PlayerActive: stored \"SelectedWeapon\" 9 is outside the 6 entries of players; using entry 0"));
    // The rifle model, its reticle and its sound agree with the rifle carried.
    EXPECT_TRUE(loggedLine("GunActive: stored \"SelectedWeapon\" 9 is outside the 6 entries of SniperGuns; using entry 0"));
    EXPECT_TRUE(at("/Gun/Model0")->activeSelf());
    EXPECT_TRUE(at("/Gun/Cross0")->activeSelf());
    EXPECT_EQ(at("/Gun")->GetComponent<WeaponController>()->fireSound.name, "shot_0");
}

TEST_F(Loadout, RotateGunSpinsWithTheFirstMovingFingerOnly) {
    play({{{"name", "Display"},
           {"components",
            {{{"type", "BoxCollider"}},
             {{"type", "Rigidbody"}, {"fields", {{"useGravity", false}, {"angularDrag", 0.0}}}},
             {{"type", "RotateGun"}}}}}});
    auto* body = at("/Display")->GetComponent<Rigidbody>();
    // Gives the touches to a single frame, ends that input frame, then returns the spin about the
    // vertical axis once physics has run.
    auto touch = [&](std::vector<Touch> ts) {
        for (const Touch& t : ts) rt->input().addTouch(t);
        frames(1);
        rt->input().endFrame();
        frames(2);  // the torque acts in the next physics step
        return body->angularVelocity().y;
    };
    EXPECT_EQ(touch({{0, {100, 100}, {0, 0}, TouchPhase::Stationary}}), 0) << "a still finger";
    // The moving finger is the second in the list and the first one rests, so the result must be
    // exactly 0.
    EXPECT_EQ(touch({{0, {100, 100}, {0, 0}, TouchPhase::Stationary}, {1, {300, 100}, {40, 0}, TouchPhase::Moved}}), 0)
        << "the second finger does not steer";
    float spin = touch({{0, {140, 100}, {40, 0}, TouchPhase::Moved}});
    EXPECT_LT(spin, 0) << "a drag to the right spins about the world down axis";
    // The body has no angular drag, so the first spin would go on for good. Clearing it makes the
    // sign of the next result depend on the drag to the left alone.
    body->setAngularVelocity({});
    EXPECT_GT(touch({{0, {60, 100}, {-40, 0}, TouchPhase::Moved}}), 0);
}

}  // namespace
}  // namespace scope::test
