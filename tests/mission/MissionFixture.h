/*
 * Turns a small C++ description of missions into the JSON text of a scene and starts a runtime on
 * it. The helpers nest: components go into objects, objects into levelScene, and startLevel writes
 * the result to disk, stores the mode keys and loads it. A test therefore edits the catalogue,
 * managerFields or extraObjects before startLevel, as later edits do not reach the loaded scene.
 * Paths in the component fields are plain strings that must match the object names built in the
 * same function. Calling startLevel again replaces the runtime, so pointers and references taken
 * from the earlier one must be fetched anew.
 */
#pragma once
// A small level scene for mission control: the game manager object with its companions, a
// player rig with the kit's input state and player controller, the popups and HUD pieces the
// controller switches, a target panel, three zone groups of NPCs and a few vantage points.
// Tests choose the catalogue, the stored mode and mission, then step frames.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CombatStandIns.h"
#include "kit/InputState.h"
#include "kit/PlayerController.h"
#include "mission/GuiFunctions.h"
#include "mission/LevelMission.h"
#include "mission/MissionKitHooks.h"
#include "mission/level_manager.h"
#include "platform/media/Animator.h"
#include "state/stored_keys.h"
#include "support/RuntimeFixture.h"

namespace scope {

// The controller's private parts that no scene or script reaches.
struct MissionTestAccess {
    static std::string Method1(int secs) { return LevelManager::Method1(secs); }
    static bool failed(const LevelManager& m) { return m.levelFail; }
    // Calls the success step directly, so a test can check its results without playing a story
    // quest through.
    static void storyWon(LevelManager& m) { m.StoryQuestSuccess(); }
    // Reads the enabled switch of targetTab; the manager holds no separate flag for this answer.
    static bool allowInteraction(const LevelManager& m) { return m.targetTab.enabled(); }
};

namespace test {

using nlohmann::json;

// The target strings of the default catalogue are also the names of NPCs in the zones and of the
// entries under TargetPanel. Renaming one means renaming it in those places too.
struct Objective {
    std::string target;
    int amount;
};
// One catalogue entry, written out by levels(). The order of the vector gives the mission numbers,
// so inserting an entry in the middle shifts the later ones away from their zone groups.
struct Mission {
    std::string statement;
    std::vector<Objective> objectives;
    bool restrict = false;
};

class MissionFixture : public RuntimeFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    // The catalogue of the scene (entry k is mission k).
    std::vector<Mission> catalogue = {
        {"Take the courier down.", {{"Courier", 1}}, false},
        {"Both guards and the driver.", {{"Guard", 2}, {"Driver", 1}}, false},
        {"The spotter and the shooter, nobody else.", {{"Spotter", 1}, {"Shooter", 1}}, true},
    };
    // Extra fields of the LevelManager, merged over the defaults below.
    json managerFields = json::object();
    // Extra root objects.
    json extraObjects = json::array();

    void SetUp() override {
        MissionKitHooks::install();
        // These counters are static and outlive the runtime, so without the reset a failure
        // counted in one test would change which failure popup the next one sees. startLevel
        // leaves them alone, so they carry on across several starts within one test.
        LevelManager::SkipCounter = 0;
        GuiFunctions::SkipCounter = 0;
    }

    static json object(const std::string& name, json components = json::array(), json children = json::array(),
                       bool active = true) {
        json o = {{"name", name}, {"components", components}, {"children", children}};
        // The key is written just for inactive objects; an active one leaves it out and relies on
        // the loader's default.
        if (!active) o["active"] = false;
        return o;
    }
    static json component(const std::string& type, json fields = json::object()) {
        return {{"type", type}, {"fields", fields}};
    }
    static json image() { return component("Image"); }
    static json text(const std::string& s = "") { return component("Text", {{"text", s}}); }
    // A popup: an image with a text label as its first child.
    static json popup(const std::string& name) {
        // Popups start inactive, so a test that finds one active knows that something opened it.
        // The text sits on the child, which is why textAt searches below the object it is given.
        return object(name, json::array({image()}), json::array({object("Label", json::array({text()}))}), false);
    }
    // An NPC with a controller, hit points and two body parts.
    static json npc(const std::string& name, float hitPoints = 100, bool active = true) {
        json parts = json::array();
        for (const char* p : {"Head", "Body"})
            parts.push_back(object(p, json::array({component("LocationDamage")})));
        // The Animator is on a child rather than on the NPC itself, so tests have to reach it with
        // GetComponentInChildren.
        parts.push_back(object("Model", json::array({component("Animator")})));
        return object(name,
                      json::array({component("NpcController"), component("CharacterDamage", {{"hitPoints", hitPoints}})}),
                      parts, active);
    }

    // Converts the catalogue to the field format of LevelMission. Entry 1 becomes a statement,
    // restrictTarget false and the objectives [{"target": "Guard", "amount": 2}, {"target":
    // "Driver", "amount": 1}].
    json levels() const {
        json out = json::array();
        for (const Mission& m : catalogue) {
            // Created as an array so that a mission without objectives is written as [] and not as
            // null.
            json objectives = json::array();
            for (const Objective& o : m.objectives) objectives.push_back({{"target", o.target}, {"amount", o.amount}});
            out.push_back({{"statement", m.statement}, {"restrictTarget", m.restrict}, {"objectives", objectives}});
        }
        return out;
    }

    std::string levelScene() const {
        // Default fields of the LevelManager. A plain path names an object; a suffix such as
        // :Image or :Text names a component on it.
        json lm = {
            {"player", "/Player"},
            {"TargetPanel", "/HUD/TargetPanel"},
            {"targetPanelPositions", {"/HUD/Slots/Slot0", "/HUD/Slots/Slot1", "/HUD/Slots/Slot2"}},
            {"zoneEnemies", {"/Zones/Zone0", "/Zones/Zone1", "/Zones/Zone2"}},
            {"playerPositions",
             {"/Points/P0", "/Points/P1", "/Points/P2", "/Points/P3", "/Points/P4", "/Points/P5"}},
            {"cfpp", "/HUD/Controls"},
            {"mainCanvas", "/HUD"},
            {"pausePopUp", "/Popups/Pause:Image"},
            {"SettingsPopUp", "/Popups/Settings:Image"},
            {"InfoPopUp", "/Popups/Info:Image"},
            {"successPopUp", "/Popups/Success:Image"},
            {"rateUsPopUp", "/Popups/RateUs:Image"},
            {"failPopUp", "/Popups/Fail:Image"},
            {"failWithSkipPopUp", "/Popups/FailSkip:Image"},
            {"questInfoPanel", "/Popups/QuestInfo"},
            {"fpsPlayer", "/Player/Rig"},
            {"ScorePanel", "/HUD/Coins"},
            {"SuccessImg", "/Popups/Banner"},
            {"crosshair", "/HUD/Crosshair"},
            {"healthtext", "/HUD/Health"},
            {"healthShadow", "/HUD/HealthShadow"},
            {"AmmoPanel", "/HUD/Ammo"},
            {"timerLabel1", "/HUD/Timer:Text"},
            {"arrow", {"/Arrows/A0", "/Arrows/A1", "/Arrows/A2"}},
            {"FpsCamra", "/Player/Camera"},
            {"FPSWeapon", "/Player/Camera/Weapon"},
            {"startLevel", false},
        };
        // Assigns whole values by key: an override of "arrow" with one path leaves one arrow, not
        // three, and an unknown key is simply added.
        for (auto& [k, v] : managerFields.items()) lm[k] = v;

        json hudKids = json::array({
            object("Controls"), object("Crosshair"), object("Health"), object("HealthShadow"), object("Ammo"),
            object("Timer", json::array({text()})),
            object("Coins", json::array(), json::array({object("CoinText", json::array({text()}))})),
        });
        // One hidden entry for each target name of the default catalogue, its count showing "-"
        // until something writes to it. A test that brings in a new target name finds no entry for
        // it here.
        json kinds = json::array();
        for (const char* k : {"Courier", "Guard", "Driver", "Spotter", "Shooter"})
            kinds.push_back(object(k, json::array({component("UIRect")}),
                                   json::array({object("Count", json::array({text("-")}))}), false));
        // The json value is copied into the panel, so the kinds must be complete by now; additions
        // made afterwards would be lost.
        hudKids.push_back(object("TargetPanel", json::array({image()}), kinds));
        json slots = json::array();
        // The slots stack downwards at x = 10, with y = 0, -50 and -100.
        for (int i = 0; i < 3; ++i)
            slots.push_back(object("Slot" + std::to_string(i),
                                   json::array({component("UIRect", {{"position", {10, -50 * i}}})})));
        hudKids.push_back(object("Slots", json::array(), slots));

        json points = json::array();
        // Each point has its own position and heading, so a test can tell which one was used: P3
        // stands at (30, 5, -3) turned 45 degrees about y.
        for (int i = 0; i < 6; ++i) {
            json p = object("P" + std::to_string(i));
            p["position"] = {10.0 * i, 5, -3};
            p["rotation"] = {0, 15.0 * i, 0};
            points.push_back(p);
        }
        // Zone k holds the targets of mission k. Walker and Civilian are no targets in the default
        // catalogue, and Walker has just 0.5 hit points. The two guards share one name, so a path
        // cannot tell them apart; go through the zone's children instead.
        json zones = json::array({
            object("Zone0", json::array(), json::array({npc("Courier"), npc("Walker", 0.5f)})),
            object("Zone1", json::array(), json::array({npc("Guard"), npc("Guard"), npc("Driver")})),
            object("Zone2", json::array(), json::array({npc("Spotter"), npc("Shooter"), npc("Civilian")})),
        });

        // LevelManager and GuiFunctions share the Info, Fail, FailSkip, Success and QuestInfo
        // popups but have different pause popups, so the one that is active shows which of the two
        // opened it.
        json objects = json::array({
            object("Player", json::array(),
                   json::array({object("Rig", json::array({component("InputState", {{"gameManager", "/GameManager"}}),
                                                           component("PlayerController"),
                                                           component("Manager", {{"gameManager", "/GameManager"}})})),
                                object("Camera", json::array(), json::array({object("Weapon")}))})),
            object("GameManager", json::array({
                                      component("LevelManager", lm),
                                      component("LevelMission", {{"levels", levels()}}),
                                      component("SoundContainer", {{"successSound", "success"},
                                                                   {"failSound", "failure"},
                                                                   {"buttonSound", "click"}}),
                                      component("GuiFunctions", {{"canvas", "/HUD:Canvas"},
                                                                 {"pausePopUp", "/Popups/LegacyPause:Image"},
                                                                 {"InfoPopUp", "/Popups/Info:Image"},
                                                                 {"failPopUp", "/Popups/Fail:Image"},
                                                                 {"failWithSkipPopUp", "/Popups/FailSkip:Image"},
                                                                 {"successPopUp", "/Popups/Success:Image"},
                                                                 {"questInfoPanel", "/Popups/QuestInfo"},
                                                                 {"fpsPlayer", "/Player/Rig"}}),
                                      component("CLProgress"),
                                      component("AudioSource"),
                                  })),
            object("HUD", json::array({component("Canvas")}), hudKids),
            object("Popups", json::array(),
                   json::array({popup("Pause"), popup("LegacyPause"), popup("Settings"), popup("Info"),
                                popup("Success"), popup("RateUs"), popup("Fail"), popup("FailSkip"),
                                popup("QuestInfo"), object("Banner", json::array(), json::array(), false)})),
            object("Points", json::array(), points),
            object("Zones", json::array(), zones),
            object("Arrows", json::array(), json::array({object("A0"), object("A1"), object("A2")})),
        });
        // Appended after the standard roots. Names should differ from those above, or lookups by
        // path become ambiguous.
        for (const json& o : extraObjects) objects.push_back(o);
        return json({{"objects", objects}}).dump();
    }

    // Writes the scenes, stores the mode and mission, loads the level (its first frame not
    // yet run).
    void startLevel(int levelMode, int storyMode, int quest) {
        // Each listed scene also gets a file below, empty except for Level, so leaving the level
        // by scene name has somewhere to go.
        buildList({"Level", "VirirLevelScene", "Loading", "MainMenu", "InAppPurchase", "MainScene"});
        scene("Level", levelScene());
        for (const char* s : {"VirirLevelScene", "Loading", "MainMenu", "InAppPurchase", "MainScene"})
            scene(s, R"({"objects": []})");
        // The new runtime is constructed before the assignment destroys the old one. It gets its
        // own settings store, so coins earned before a second startLevel are not carried over.
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        // The three keys are stored before the scene loads, so its components already find them
        // when they start.
        rt->settings().SetInt(keys::LevelMode, levelMode);
        rt->settings().SetInt(keys::StoryMode, storyMode);
        rt->settings().SetInt(keys::Quest, quest);
        rt->loadBuildList();
        rt->loadSceneNow("Level");
    }

    // Dereferences without a check, so it is valid only once startLevel has loaded the scene.
    LevelManager& manager() { return *at("/GameManager")->GetComponent<LevelManager>(); }
    GuiFunctions& gui() { return *at("/GameManager")->GetComponent<GuiFunctions>(); }
    // A path that finds no object gives false just like a hidden object, so a false result does
    // not prove that the path exists.
    bool active(const std::string& path) {
        GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // The argument true includes inactive objects, so the text of a closed popup can be read as
    // well.
    std::string textAt(const std::string& path) { return at(path)->GetComponentInChildren<Text>(true)->text; }
    int coins() { return rt->settings().GetInt(keys::TotalScore); }
    // Confirms the statement popup and starts play (level mode).
    void startPlay() {
        // The order matters: the statement is confirmed first, then play starts, and one frame
        // lets the change take effect. The tests run a couple of frames after startLevel before
        // they come here.
        manager().AfterStartok();
        manager().StartOk();
        frames(1, kFrame);
    }
};

}  // namespace test
}  // namespace scope
