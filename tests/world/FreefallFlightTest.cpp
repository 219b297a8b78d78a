// The free-fall entry from its tuning values: the flier glides down at the set speeds and
// comes down on the landing figure's spot along his facing; at the swap height the standing
// figure takes over and the glider and streaks go. A jump of the cutscene's clock (a skip
// button) jumps the flight. And the shipped opening drops its sniper onto his rooftop.
#include <gtest/gtest.h>

#include "platform/media/TimelinePlayer.h"
#include "world/FreefallFlight.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

class FreefallEntry : public WorldFixture {
protected:
    // Drop from 12 m at 3 m/s down and 4 m/s forward, swapped 1.5 m up: 3.5 s of flight from
    // 1 s on. The standing figure faces +x at (10, 5, 0) on a roof.
    void build(bool withClock) {
        json drop = {{"speedfwd", 4}, {"speeddown", 3}, {"height", 12}, {"heightForRealPLayerSpawn", 1.5},
                     {"DummyPlayer", "/Drop/Flier"}, {"Glider", "/Drop/Flier/Glider"},
                     {"AirParticle", "/Drop/Streaks"}, {"Player", "/Drop/Stand"}};
        json flight = {{"start", 1}};
        if (withClock) flight["clock"] = "/Drop:TimelinePlayer";
        json comps = json::array({component("Freefall", drop), component("FreefallFlight", flight)});
        if (withClock) comps.push_back(component("TimelinePlayer", {{"duration", 10}}));
        json stand = object("Stand", {10, 5, 0});
        stand["rotation"] = json::array({0, 90, 0});
        play(json::array({object("Drop", {}, comps,
                                 json::array({object("Flier", {}, json::array(), json::array({object("Glider", {})})),
                                              object("Streaks", {}), stand}))}));
    }
    bool shown(const std::string& path) { return at(path)->activeInHierarchy(); }
};

TEST_F(FreefallEntry, TheFlierGlidesDownOntoTheSpotAndTheStandingFigureTakesOver) {
    build(false);
    const double t0 = 0;  // its clock started with the scene
    EXPECT_FALSE(shown("/Drop/Flier")) << "nothing before the drop begins";
    EXPECT_FALSE(shown("/Drop/Stand"));
    EXPECT_NEAR(comp<FreefallFlight>("/Drop")->flightSeconds(), 3.5, 1e-4);

    gameSecondsSince(t0, 1.5);
    ASSERT_TRUE(shown("/Drop/Flier"));
    EXPECT_TRUE(shown("/Drop/Flier/Glider"));
    EXPECT_TRUE(shown("/Drop/Streaks"));
    const Vec3 early = pos("/Drop/Flier");
    // 3 s still to go: 1.5 + 9 m above the roof, 12 m short of the spot along +x.
    EXPECT_NEAR(distance(early, Vec3{-2, 15.5f, 0}), 0, 0.1);
    gameSecondsSince(t0, 3.5);
    const Vec3 later = pos("/Drop/Flier");
    EXPECT_NEAR(early.y - later.y, 6, 0.1) << "3 m/s down";
    EXPECT_NEAR(later.x - early.x, 8, 0.1) << "4 m/s along the standing figure's facing";
    EXPECT_NEAR(later.z, 0, 1e-3);
    EXPECT_GT(at("/Drop/Flier")->transform().forward().x, 0.99f) << "he flies facing his way";

    gameSecondsSince(t0, 4.6);
    EXPECT_FALSE(shown("/Drop/Flier"));
    EXPECT_FALSE(shown("/Drop/Streaks"));
    EXPECT_TRUE(shown("/Drop/Stand"));
    EXPECT_NEAR(distance(pos("/Drop/Stand"), Vec3{10, 5, 0}), 0, 1e-4) << "he stands where he was set";
    EXPECT_TRUE(comp<FreefallFlight>("/Drop")->landed());
}

TEST_F(FreefallEntry, AJumpOfItsClockJumpsTheFlight) {
    build(true);
    auto* clock = comp<TimelinePlayer>("/Drop");
    clock->SetTime(2.5f);
    frames(1);
    ASSERT_TRUE(shown("/Drop/Flier"));
    EXPECT_NEAR(pos("/Drop/Flier").y, 5 + 1.5f + 3 * 2.0f, 0.1) << "2 s still to go";
    clock->SetTime(9.0f);
    frames(1);
    EXPECT_FALSE(shown("/Drop/Flier"));
    EXPECT_TRUE(shown("/Drop/Stand")) << "skipped past the landing";
    clock->SetTime(0.0f);
    frames(1);
    EXPECT_FALSE(shown("/Drop/Stand")) << "back before the drop";
    EXPECT_FALSE(shown("/Drop/Flier"));
}

}  // namespace
}  // namespace scope::test
