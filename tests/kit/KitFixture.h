#pragma once
// A game host over a scratch data folder holding one shooting-range scene: ground, a player
// rig (input state, player controller, look camera, rifle, capsule), a test NPC with body-part
// colliders, and a game manager object for the input state's call-backs. Hooks are emptied
// before and after every test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host/GameHost.h"
#include "kit/InputState.h"
#include "kit/KitHooks.h"
#include "kit/LookController.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"
#include "platform/media/Camera.h"
#include "support/GameSteps.h"
#include "support/TempDir.h"

namespace scope::test {

// The range: the player stands at the origin looking down +z, the NPC 30 m away.
// NPC body parts (world): Legs box centre y 0.45, Body box centre y 1.15, Head sphere y 1.7.
inline std::string rangeObjects(const std::string& npcFields = "", const std::string& extraObjects = "") {
    return R"([
      {"name": "GameManager"},
      {"name": "Registry", "components": [{"type": "NpcRegistry"}]},
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200], "walkable": true}}]},
      {"name": "Player", "tag": "Player",
       "components": [
         {"type": "InputState", "fields": {"gameManager": "/GameManager"}},
         {"type": "PlayerController", "fields": {"cameraObject": "/Player/FPSCamera"}},
         {"type": "PlayerRig", "fields": {"fpsCameraObject": "/Player/FPSCamera", "playerObject": "/Player/Body",
                                           "weaponsObject": "/Player/Weapons", "mainCameraObject": "/Player/FPSCamera"}}],
       "children": [
         {"name": "Body", "components": [
           {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
           {"type": "PlayerWalker"}]},
         {"name": "FPSCamera", "tag": "MainCamera", "position": [0, 1.6, 0],
          "components": [{"type": "Camera"}, {"type": "LookController"}]},
         {"name": "Weapons", "position": [0.2, 1.4, 0.3], "components": [{"type": "PlayerWeapons"}],
          "children": [{"name": "Rifle", "components": [
            {"type": "AudioSource"},
            {"type": "WeaponController", "fields": {"damage": 75, "fireSound": "shot", "emptySound": "click"}}]}]}]},
      {"name": "NPC", "position": [0, 0, 30], "rotation": [0, 180, 0],
       "components": [
         {"type": "Animator"},
         {"type": "NavAgent"},
         {"type": "NpcController", "fields": {)" + npcFields + R"(}},
         {"type": "NpcAttack", "fields": {"damage": 30, "hitChance": 1, "fireInterval": 0.5, "range": 60}}],
       "children": [
         {"name": "Legs", "tag": "Flesh", "position": [0, 0.45, 0],
          "components": [{"type": "BoxCollider", "fields": {"size": [0.4, 0.9, 0.3]}},
                         {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
         {"name": "Body", "tag": "Flesh", "position": [0, 1.15, 0],
          "components": [{"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.3]}},
                         {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
         {"name": "Head", "tag": "Flesh", "position": [0, 1.7, 0],
          "components": [{"type": "SphereCollider", "fields": {"radius": 0.15}},
                         {"type": "Rigidbody", "fields": {"isKinematic": true}}]}]})" +
           (extraObjects.empty() ? "" : ",\n" + extraObjects) + "\n    ]";
}

class KitFixture : public ::testing::Test, public GameSteps {
protected:
    TempDir data, profile;
    std::unique_ptr<GameHost> host;
    HostOptions options;  // what boot() starts from (the seed, the scope's sway)

    void SetUp() override { KitHooks::clear(); }
    void TearDown() override {
        host.reset();
        KitHooks::clear();
    }

    // Boots a scene whose "objects" array is `objects`; steps `warmUp` frames so that
    // colliders sit in the physics world where the scene put them.
    void boot(const std::string& objects, int warmUp = 3) {
        data.write("build.json", R"({"start": "Range", "scenes": {"Range": "scenes/Range.json"}})");
        data.write("scenes/Range.json", "{\"objects\": " + objects + "}");
        HostOptions o = options;
        o.dataDir = data.path();
        o.profileDir = profile.path();
        o.memoryStore = true;
        host.reset();
        host = std::make_unique<GameHost>(o);
        std::string err;
        ASSERT_TRUE(host->boot("", err)) << err;
        frames(warmUp);
    }
    Runtime& rt() { return host->runtime(); }
    Runtime& steppedRuntime() override { return rt(); }
    void stepFrame(float dt) override { host->frame(dt); }
    PlayerController* player() { return comp<PlayerController>("/Player"); }
    InputState* input() { return comp<InputState>("/Player"); }
    LookController* look() { return comp<LookController>("/Player/FPSCamera"); }
    WeaponController* rifle() { return comp<WeaponController>("/Player/Weapons/Rifle"); }
    NpcController* npc() { return comp<NpcController>("/NPC"); }
};

}  // namespace scope::test
