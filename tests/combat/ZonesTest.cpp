// The level's zone groups: every mission's group holds the NPCs its objectives name, in the
// counts they ask for, each wired to its own body parts, plus a bystander; walkers and
// patrols have their routes.
#include <map>

#include "CombatFixture.h"
#include "kit/NpcController.h"

namespace scope::test {
namespace {

// Reads the zone files and the mission catalogue and checks them against each other, so that a
// mission cannot ask for targets its zone does not hold. The zone files are copied into the test's
// own directory and pulled into one scene through includes, while the catalogue is parsed straight
// from the data directory by this function. Zone number and catalogue position must match: entry 3
// is checked against "Zone3".
json readData(const std::string& rel) {
    std::ifstream in(std::string(SCOPELINE_DATA_DIR) + "/" + rel, std::ios::binary);
    return json::parse(in);
}

class Zones : public CombatFixture {};

TEST_F(Zones, EveryMissionsGroupHoldsItsTargetsAndABystander) {
    useDataTemplates({"templates/npcs.json"});
    json groups = json::array();
    for (int z = 0; z < 12; ++z) {
        std::string file = "scenes/main/zones/zone" + std::to_string(z) + ".json";
        std::ifstream in(std::string(SCOPELINE_DATA_DIR) + "/" + file, std::ios::binary);
        // A missing zone file ends the test here, before an empty text could be written and
        // included.
        ASSERT_TRUE(in) << file;
        std::stringstream text;
        text << in.rdbuf();
        // The copy keeps the same relative path, because the include in the scene below names the
        // file that way.
        dir.write(file, text.str());
        groups.push_back({{"name", "Zone" + std::to_string(z)}, {"children", {{{"include", file}}}}});
    }
    play({gameManager(), {{"name", "ZoneGroups"}, {"children", groups}}});

    // The objectives as the mission catalogue states them.
    json catalogue;
    const json manager = readData("scenes/main/gamemanager.json");
    for (const json& o : manager["objects"])
        if (o.value("name", "") == "GameManager")
            for (const json& c : o["components"])
                if (c["type"] == "LevelMission") catalogue = c["fields"]["levels"];
    // If no LevelMission was found, catalogue is still null and has size 0, so the test stops
    // before anything is indexed.
    ASSERT_EQ(catalogue.size(), 12u);

    for (int z = 0; z < 12; ++z) {
        SCOPED_TRACE("zone " + std::to_string(z));
        std::map<std::string, int> npcs;
        for (GameObject* o : at("/ZoneGroups/Zone" + std::to_string(z))->children()) {
            auto* ai = o->GetComponent<NpcController>();
            // Props and other children without an NpcController are passed over and not counted.
            if (!ai) continue;
            ++npcs[o->name];
            auto* cd = o->GetComponent<CharacterDamage>();
            ASSERT_NE(cd, nullptr) << o->name;
            // The controller must point to the damage component on its own object; a copied NPC
            // could still refer to the one it was copied from.
            EXPECT_EQ(ai->characterDamage.get(), cd) << o->name;
            std::vector<LocationDamage*> parts;
            o->GetComponentsInChildren(parts, true);
            EXPECT_EQ(parts.size(), 4u) << o->name;
            for (auto* p : parts) {
                EXPECT_EQ(p->AIComponent.get(), ai) << o->name << "/" << p->gameObject().name;
                EXPECT_EQ(p->gameObject().tag, "Flesh");
            }
            for (auto& w : ai->waypoints) EXPECT_TRUE(w) << o->name << " has a route point that is not there";
        }
        for (const json& obj : catalogue[z]["objectives"]) {
            std::string name = obj["target"];
            // A name absent from the zone is created in the map with 0, so a missing target fails
            // as a plain comparison.
            EXPECT_GE(npcs[name], obj["amount"].get<int>()) << name;
        }
        EXPECT_GE(npcs["Civilian"], 1) << "a bystander";
    }
}

}  // namespace
}  // namespace scope::test
