// The main and the current camera as the scene changes under them.
#include <functional>

#include "platform/media/Camera.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Two tagged cameras (the first in scene order is nested, so order is not creation order
// alone), an untagged deeper one, and an inactive tagged one.
const char* kCameras = R"({"objects": [
    {"name": "Rig", "children": [
        {"name": "Lens", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"depth": 1}}]}]},
    {"name": "Spare", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"depth": 1}}]},
    {"name": "Scope", "components": [{"type": "Camera", "fields": {"depth": 5}}]},
    {"name": "Off", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]}]})";

// Checks which camera counts as main, which one is drawn, and whether the drawn view is the main
// one, while objects are tagged, switched, destroyed and reloaded. Every test starts in scene S
// with Lens as main and the deeper Scope camera drawn. The answers are asked of the runtime after
// each change, so one kept from an earlier state would be caught.
class Cameras : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"S", "Empty"});
        scene("S", kCameras);
        scene("Empty", R"({"objects": []})");
        start("S");
    }
    std::string name(Camera* c) { return c ? c->gameObject().name : "none"; }
    Camera* cam(const std::string& path) { return at(path)->GetComponent<Camera>(); }
};

// The steps build on each other and cannot be reordered: each starts from the state the one before
// left behind. Scope becomes main, for instance, only because Lens is inactive and Spare has lost
// its tag by then.
TEST_F(Cameras, MainAndCurrentFollowEveryChange) {
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* main;
        const char* current;
        bool mainViewShown;
    };
    // The changes look their objects up when they run, not when the table is built, as destroying
    // and reloading would leave stored pointers dangling.
    const Step steps[] = {
        {"as loaded", [] {}, "Lens", "Scope", false},
        {"first main camera disabled", [this] { cam("/Rig/Lens")->setEnabled(false); }, "Spare", "Scope", false},
        {"enabled again: scene order wins over enabling order",
         [this] { cam("/Rig/Lens")->setEnabled(true); }, "Lens", "Scope", false},
        {"its parent deactivated", [this] { at("/Rig")->SetActive(false); }, "Spare", "Scope", false},
        {"retagged", [this] { at("/Spare")->tag = "Untagged"; }, "none", "Scope", false},
        {"another object retagged", [this] { at("/Scope")->tag = "MainCamera"; }, "Scope", "Scope", true},
        {"inactive one activated", [this] { at("/Off")->SetActive(true); }, "Scope", "Scope", true},
        {"deepest destroyed", [this] {
             rt->Destroy(at("/Scope"));
             // A frame passes after Destroy before the cameras are asked. Off is then the only
             // tagged active camera, but the untagged Spare is drawn, so the main view is not
             // shown.
             frames(1);
         }, "Off", "Spare", false},
        {"equal depths: the first in scene order is drawn", [this] { at("/Rig")->SetActive(true); },
         "Lens", "Lens", true},
        {"another scene", [this] { rt->loadSceneNow("Empty"); }, "none", "none", false},
        {"the first scene again", [this] { rt->loadSceneNow("S"); }, "Lens", "Scope", false},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(name(Camera::main(*rt)), s.main) << s.what;
        EXPECT_EQ(name(Camera::current(*rt)), s.current) << s.what;
        EXPECT_EQ(Camera::mainViewShown(*rt), s.mainViewShown) << s.what;
    }
}

// A camera on an object under the main camera (a lens on the rifle) still shows the player's
// view; one elsewhere drawn over it (the bullet camera) does not.
TEST_F(Cameras, TheMainViewIncludesCamerasUnderTheMainCamera) {
    // Scope has depth 5 and would be drawn over both cameras added below, at depths 3 and 4. With
    // it gone, Lens is main and drawn.
    rt->Destroy(at("/Scope"));
    frames(1);
    ASSERT_TRUE(Camera::mainViewShown(*rt));
    GameObject* lens = rt->CreateObject("RifleLens");
    lens->transform().SetParent(&at("/Rig/Lens")->transform());
    lens->AddComponent<Camera>()->depth = 3;
    EXPECT_EQ(name(Camera::current(*rt)), "RifleLens");
    EXPECT_TRUE(Camera::mainViewShown(*rt));
    // Has no parent, so it is outside the main camera's hierarchy. Depth 4 puts it over the rifle
    // lens at 3.
    rt->CreateObject("BulletCamera")->AddComponent<Camera>()->depth = 4;
    EXPECT_FALSE(Camera::mainViewShown(*rt));
}

// The first of the twin's two cameras is disabled and the second enabled. The second must not step
// in as main, even though its object has the tag.
TEST_F(Cameras, OnlyAnObjectsFirstCameraCountsAsMain) {
    GameObject* o = rt->CreateObject("Twin");
    o->tag = "MainCamera";
    o->AddComponent<Camera>()->setEnabled(false);
    o->AddComponent<Camera>();
    // Removes the other tagged cameras that are active. Off stays inactive, so the twin is the
    // only candidate left.
    rt->Destroy(at("/Rig"));
    rt->Destroy(at("/Spare"));
    frames(1);
    EXPECT_EQ(Camera::main(*rt), nullptr);
}

TEST_F(Cameras, EachRuntimeSeesOnlyItsOwnCameras) {
    // Both runtimes live at the same time over the same data folder, but with different scenes
    // loaded. A camera list shared between them would give `other` the Lens of the first.
    Runtime other(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
    other.loadBuildList();
    other.loadSceneNow("Empty");
    EXPECT_EQ(Camera::main(other), nullptr);
    EXPECT_EQ(name(Camera::main(*rt)), "Lens");
}

}  // namespace
}  // namespace scope::test
