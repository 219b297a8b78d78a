#pragma once
// A runtime with physics and navigation installed before its scene is built, and a behaviour
// that writes every contact moment it hears into one shared log.
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/MemorySettings.h"
#include "platform/Runtime.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/Collision.h"
#include "platform/colliders/NavigationSystem.h"
#include "platform/colliders/PhysicsSystem.h"
#include "support/RuntimeFixture.h"

namespace scope::test {

inline std::vector<std::string>& contactLog() {
    static std::vector<std::string> log;
    return log;
}

// Notes "<object> enter|exit|hit <other object>". `onEnter` acts on the first trigger enter:
// "destroyOther", "destroySelf", "deactivateOther".
class ContactRecorder : public Behaviour {
    SCOPE_COMPONENT(ContactRecorder, Behaviour)
public:
    std::string onEnter;
    Collision last;
    static void describe(TypeBuilder<ContactRecorder>& t);
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;
};

class ColliderFixture : public RuntimeFixture {
protected:
    PhysicsSystem* physics = nullptr;
    NavigationSystem* nav = nullptr;

    void SetUp() override { contactLog().clear(); }

    // One scene "S" holding `objects` (a JSON list body), loaded with both systems installed.
    void load(const std::string& objects) {
        buildList({"S"});
        scene("S", "{\"objects\": [" + objects + "]}");
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        physics = &PhysicsSystem::install(*rt);
        nav = &NavigationSystem::install(*rt);
        rt->loadBuildList();
        rt->loadSceneNow("S");
    }
    // Frames of exactly one physics step each.
    void steps(int n) { frames(n, Time::fixedDeltaTime); }
};

}  // namespace scope::test
