#pragma once
// A level-like scene for combat tests: a game manager, NPCs with body parts, physics on.
// Scenes are written as JSON (nlohmann objects) so each test states only what it varies.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "combat/CharacterDamage.h"
#include "combat/LocationDamage.h"
#include "kit/NpcController.h"
#include "platform/colliders/PhysicsSystem.h"
#include "state/stored_keys.h"
#include "support/RuntimeFixture.h"

namespace scope::test {

// One body part of a test NPC.
struct PartSpec {
    std::string name;
    Vec3 local;
    std::string bodyPart = "Body";
    float multiplier = 1;
    bool rigidbody = true;
    std::string headShot = {};  // clip name, empty for none
};

struct NpcSpec {
    std::string name = "Target";
    Vec3 position;
    float hitPoints = 100;
    int reward = 50;
    bool ragdoll = true;  // two or more bodies: dies in place; otherwise replaced by "Corpse"
    json damageFields = json::object();
    json controllerFields = json::object();
    std::vector<PartSpec> parts;

    explicit NpcSpec(std::string n = "Target", Vec3 at = {}) : name(std::move(n)), position(at) {}
    NpcSpec& hp(float v) { hitPoints = v; return *this; }
    NpcSpec& pays(int coins) { reward = coins; return *this; }
    NpcSpec& replaced() { ragdoll = false; return *this; }
    NpcSpec& damage(json fields) { damageFields = std::move(fields); return *this; }
    NpcSpec& controller(json fields) { controllerFields = std::move(fields); return *this; }
    NpcSpec& withParts(std::vector<PartSpec> p) { parts = std::move(p); return *this; }
};

class CombatFixture : public RuntimeFixture {
public:
    // The corpse template of the replacement NPCs: bones named like the NPC's parts, dynamic
    // bodies on layer 13 (where the push's sphere cast looks).
    static json corpseTemplate() {
        auto bone = [](const char* name, Vec3 at, Vec3 size) {
            return json{{"name", name},
                        {"layer", 13},
                        {"position", {at.x, at.y, at.z}},
                        {"components",
                         {{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}},
                          {{"type", "Rigidbody"}, {"fields", {{"mass", 2.0}, {"useGravity", false}}}}}}};
        };
        return json{{"name", "Corpse"},
                    {"components", {{{"type", "BodyRemover"}, {"enabled", false}}}},
                    {"children",
                     {bone("Head", {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}), bone("Chest", {0, 1.2f, 0}, {0.5f, 0.6f, 0.3f}),
                      bone("Legs", {0, 0.5f, 0}, {0.4f, 0.9f, 0.3f})}}};
    }

    // A ragdoll NPC has a kinematic body on every part; a replacement NPC has one body, on its
    // root, which its parts follow (so triggers still see them).
    static std::vector<PartSpec> defaultParts(bool ragdoll) {
        return {{"Head", {0, 1.7f, 0}, "Head", 2.5f, ragdoll},
                {"Chest", {0, 1.2f, 0}, "Body", 1.0f, ragdoll},
                {"Legs", {0, 0.5f, 0}, "Leg", 0.5f, ragdoll}};
    }

    static json npc(NpcSpec s) {
        if (s.parts.empty()) s.parts = defaultParts(s.ragdoll);
        json damage = {{"hitPoints", s.hitPoints}, {"RewardPoints", s.reward}};
        if (!s.ragdoll) damage["deadReplacement"] = "Corpse";
        for (auto& [k, v] : s.damageFields.items()) damage[k] = v;
        // Relative references: NPCs of the same name each point at their own parts.
        json controller = {{"characterDamage", ".:CharacterDamage"}, {"faction", 0}};
        for (auto& [k, v] : s.controllerFields.items()) controller[k] = v;
        json children = json::array();
        for (const PartSpec& p : s.parts) {
            json comps = json::array();
            comps.push_back({{"type", "BoxCollider"}, {"fields", {{"size", {0.5, 0.5, 0.5}}}}});
            if (p.rigidbody) comps.push_back({{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}}}});
            json part = {{"AIComponent", ".:NpcController"},
                         {"bodyPart", p.bodyPart},
                         {"damageMultiplier", p.multiplier}};
            if (!p.headShot.empty()) part["headShot"] = p.headShot;
            comps.push_back({{"type", "LocationDamage"}, {"fields", part}});
            children.push_back({{"name", p.name},
                                {"tag", "Flesh"},
                                {"layer", 9},
                                {"position", {p.local.x, p.local.y, p.local.z}},
                                {"components", comps}});
        }
        json root = {{"name", s.name},
                     {"position", {s.position.x, s.position.y, s.position.z}},
                     {"components",
                      {{{"type", "NpcController"}, {"fields", controller}},
                       {{"type", "CharacterDamage"}, {"fields", damage}},
                       {{"type", "Manager"}, {"fields", {{"gameManager", "/GameManager"}}}}}},
                     {"children", children}};
        if (!s.ragdoll)
            root["components"].push_back({{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}});
        return root;
    }

    // The game manager with the in-level controller (its outcome check disarmed, so a test
    // scene without objectives is not "accomplished" on its first frame) and the bullet camera.
    static json gameManager(json levelFields = json::object(), json camFields = json::object()) {
        json lm = {{"startLevel", false}};
        for (auto& [k, v] : levelFields.items()) lm[k] = v;
        return json{{"name", "GameManager"},
                    {"components",
                     {{{"type", "LevelManager"}, {"fields", lm}},
                      {{"type", "LevelMission"}},
                      {{"type", "BulletCamShot"}, {"fields", camFields}},
                      {{"type", "AudioSource"}}}}};
    }

    // Writes and starts the scene "S" with physics installed; `extraTemplates` join Corpse.
    // `beforeFirstFrame` runs once the scene is built, before its first frame (stored keys
    // that the level start reads).
    void play(json objects, json extraTemplates = json::object(), const std::function<void()>& beforeFirstFrame = {}) {
        json templates = {{"Corpse", corpseTemplate()}};
        for (auto& [k, v] : extraTemplates.items()) templates[k] = v;
        buildList({"S"});
        scene("S", json{{"include", libraries}, {"templates", templates}, {"objects", objects}}.dump());
        start("S");
        PhysicsSystem::install(*rt);
        if (beforeFirstFrame) beforeFirstFrame();
        frames(2);  // first frames run, and a physics step has placed every collider
    }

protected:
    StoredSettings& store() { return rt->settings(); }
    json libraries = json::array();  // template files the scene includes

    // Makes the game's own template files (paths under the data folder) part of the scene.
    void useDataTemplates(std::initializer_list<const char*> files) {
        for (const char* f : files) {
            std::ifstream in(std::string(SCOPELINE_DATA_DIR) + "/" + f, std::ios::binary);
            ASSERT_TRUE(in) << "missing data file " << f;
            std::stringstream text;
            text << in.rdbuf();
            dir.write(f, text.str());
            libraries.push_back(f);
        }
    }
    CharacterDamage* damageOf(const std::string& npcName) {
        GameObject* o = at("/" + npcName);
        return o ? o->GetComponent<CharacterDamage>() : nullptr;
    }
    LocationDamage* part(const std::string& path) {
        GameObject* o = at(path);
        return o ? o->GetComponent<LocationDamage>() : nullptr;
    }
    NpcController* controllerOf(const std::string& npcName) {
        GameObject* o = at("/" + npcName);
        return o ? o->GetComponent<NpcController>() : nullptr;
    }
    Transform* attacker() { return &at("/Shooter")->transform(); }
};

inline json shooter() { return json{{"name", "Shooter"}, {"position", {0, 1.6, -30}}}; }

}  // namespace scope::test
