#pragma once
// A level-like runtime for the world behaviours: a scene written as JSON, physics installed
// before the build (trigger contacts are the behaviours' inputs), stored keys set before the
// first frame, and frames stepped in game seconds.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "mission/level_manager.h"
#include "platform/MemorySettings.h"
#include "platform/colliders/PhysicsSystem.h"
#include "platform/media/Animator.h"
#include "state/stored_keys.h"
#include "support/RuntimeFixture.h"

namespace scope {
// Readable positions in failure messages.
inline void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace scope

namespace scope::test {

inline json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

inline json component(const std::string& type, json fields = json::object()) {
    return json{{"type", type}, {"fields", std::move(fields)}};
}

inline json object(const std::string& name, Vec3 position, json components = json::array(),
                   json children = json::array()) {
    json o = {{"name", name}, {"position", vec(position)}, {"components", std::move(components)}};
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// A trigger volume: a static box of edge `size` metres.
inline json triggerBox(float size) { return component("BoxCollider", {{"isTrigger", true}, {"size", vec({size, size, size})}}); }

// A solid box moved by game code that still takes part in trigger contacts (two static
// colliders never report overlaps, so it carries a kinematic body).
inline json movingBox(float size = 0.5f) {
    return json::array({component("BoxCollider", {{"size", vec({size, size, size})}}),
                        component("Rigidbody", {{"isKinematic", true}, {"useGravity", false}})});
}

// The game manager with the in-level controller. With `targets`, the level-mode catalogue has
// one mission whose objectives name them (one kill each); "/Cfpp" stands for the touch panel
// that the failure sequence switches off as soon as it starts.
inline json gameManager(const std::vector<std::string>& targets = {}) {
    json objectives = json::array();
    for (const std::string& t : targets) objectives.push_back({{"target", t}, {"amount", 1}});
    json mission = {{"levels", json::array({json{{"statement", "Stop them"}, {"objectives", objectives}}})}};
    return object("GameManager", {},
                  json::array({component("LevelManager", {{"startLevel", false}, {"no", false}, {"cfpp", "/Cfpp"}}),
                               component("LevelMission", mission)}));
}

class WorldFixture : public RuntimeFixture {
protected:
    PhysicsSystem* physics = nullptr;
    int skipAtStart = 0;

    void SetUp() override {
        // Failures counted by the controller's process-wide counter; level mode clears it when
        // it passes 1, so tests that count more than one failure play outside level mode.
        LevelManager::SkipCounter = 0;
    }

    // Builds scene "S" from `objects`; `beforeFirstFrame` may write stored keys. Two warm-up
    // frames run the first-frame steps and place every collider in the physics world.
    void play(json objects, const std::function<void(StoredSettings&)>& beforeFirstFrame = {}, int warmUp = 2) {
        buildList({"S"});
        scene("S", json{{"objects", std::move(objects)}}.dump());
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        physics = &PhysicsSystem::install(*rt);
        rt->loadBuildList();
        if (beforeFirstFrame) beforeFirstFrame(rt->settings());
        rt->loadSceneNow("S");
        frames(warmUp);
        // The level start switches the touch panel off; back on, it shows a later failure.
        if (GameObject* panel = rt->FindPath("/Cfpp")) panel->SetActive(true);
    }
    // Level mode, mission 0.
    static void levelMode(StoredSettings& s) {
        s.SetInt(keys::LevelMode, 1);
        s.SetInt(keys::Quest, 0);
    }


    Vec3 pos(const std::string& path) { return at(path)->transform().position(); }
    void place(const std::string& path, Vec3 p) { at(path)->transform().setPosition(p); }
    LevelManager* levelManager() { return comp<LevelManager>("/GameManager"); }
    // Whether the controller's failure sequence has started (it switches the panel off first).
    bool failureStarted() { return !at("/Cfpp")->activeSelf(); }
};

}  // namespace scope::test
