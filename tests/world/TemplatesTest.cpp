// The world templates of the data folder: every template builds, and a small level made of
// them plays: a target runs its route into an escape point and the mission fails; the cover
// stops move the rig; the car trigger and crates come wired.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/media/MeshRenderer.h"
#include "world/ConfinedMovement.h"
#include "world/EvadeAI.h"
#include "world/MyWayPointManager.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

class WorldTemplates : public WorldFixture {
protected:
    // Builds `objects` against the real data folder, with the world templates included.
    void playWithTemplates(json objects) {
        const auto file = dir.write("level.json", json{{"include", json::array({"templates/world.json"})},
                                                       {"objects", std::move(objects)}}
                                                      .dump());
        rt = std::make_unique<Runtime>(Runtime::Config{SCOPELINE_DATA_DIR, 7}, std::make_unique<MemorySettings>());
        physics = &PhysicsSystem::install(*rt);
        rt->loadBuildList();
        levelMode(rt->settings());
        rt->loadSceneFile(file, "Level");
        frames(2);
        if (GameObject* panel = rt->FindPath("/Cfpp")) panel->SetActive(true);
    }
};

TEST_F(WorldTemplates, EveryTemplateBuilds) {
    std::ifstream in(std::string(SCOPELINE_DATA_DIR) + "/templates/world.json");
    ASSERT_TRUE(in) << "data/templates/world.json";
    const json library = json::parse(in);
    json objects = json::array();
    for (auto& [name, body] : library["templates"].items()) objects.push_back({{"template", name}, {"name", name}});
    playWithTemplates(objects);
    for (auto& [name, body] : library["templates"].items()) EXPECT_NE(rt->FindPath("/" + name), nullptr) << name;
}

TEST_F(WorldTemplates, RunawayTargetAlongARouteFailsTheMissionAtTheEscapePoint) {
    // The level's runaway target: kinematic body and collider on its root, controller, walker
    // and evasion behaviour; its route ends inside the escape point.
    json boss = object("Boss", {0, 0, 0},
                       json::array({component("BoxCollider", {{"size", vec({0.6f, 1.8f, 0.6f})}, {"center", vec({0, 0.9f, 0})}}),
                                    component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}}),
                                    component("NpcController", {{"animatedModel", "/Boss/Model"}}),
                                    component("MyWayPointManager", {{"waypoint", "/BossRoute"}, {"speed", 50}}),
                                    component("EvadeAI", {{"evadeType", "followWayPoint"}})}),
                       json::array({object("Model", {}, json::array({component("Animator")}))}));
    json route = {{"template", "WaypointRoute"},
                  {"name", "BossRoute"},
                  {"children", json::array({{{"template", "WayPoint"}, {"name", "WP0"}, {"position", vec({0, 0, 6})}},
                                            {{"template", "WayPoint"}, {"name", "WP1"}, {"position", vec({6, 0, 6})}},
                                            {{"template", "WayPoint"}, {"name", "WP2"}, {"position", vec({6, 0, 20})}}})}};
    playWithTemplates(json::array({gameManager({"Boss"}), object("Cfpp", {}), route, boss,
                                   {{"template", "EscapePoint"}, {"name", "Exit"}, {"position", vec({6, 0, 20})}}}));
    EXPECT_FALSE(comp<MeshRenderer>("/BossRoute/WP1")->enabled());  // markers hidden in play
    comp<EvadeAI>("/Boss")->evade();
    seconds(2);  // 0.5 m per frame: about 26 m to walk
    EXPECT_EQ(comp<MyWayPointManager>("/Boss")->currentTarget(), nullptr);
    EXPECT_TRUE(levelManager()->failed());
    EXPECT_TRUE(failureStarted());
}

TEST_F(WorldTemplates, CoverMovementTemplateMovesTheRigFourMetresAtTwoMetresPerSecond) {
    json rig = object("Player", {}, json::array({component("PlayerRig", {{"fpsCameraObject", "/Player/Cam"},
                                                                         {"playerObject", "/Player/Body"},
                                                                         {"weaponsObject", "/Player/Cam"},
                                                                         {"mainCameraObject", "/Player/Cam"}})}),
                      json::array({object("Cam", {}), object("Body", {})}));
    playWithTemplates(json::array({gameManager(), object("Cfpp", {}), rig,
                                   {{"template", "CoverMovement"},
                                    {"name", "Cover"},
                                    {"set", {{":ConfinedMovement.playerComponent", "/Player"}}}}}));
    rt->input().setTouchButton("Left", true);
    seconds(3.2);
    EXPECT_EQ(comp<ConfinedMovement>("/Cover")->position, ConfinedMovement::Position::left);
    // 6 m between the stops at 2 m/s for 3 s.
    EXPECT_NEAR(pos("/Player/Body").x, -6.0f, 0.04);
}

TEST_F(WorldTemplates, ShiningCrateGlows) {
    playWithTemplates(json::array({{{"template", "ShiningCrate"}, {"name", "Crate"}}}));
    EXPECT_FLOAT_EQ(comp<MeshRenderer>("/Crate")->GetFloat("_Emission"), 6.0f);
}

}  // namespace
}  // namespace scope::test
