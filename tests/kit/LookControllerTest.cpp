// The look controller: aimAt puts the view centre (the crosshair) on a point whatever the base
// rotation, drags turn the view by pixels x degrees x sensitivity, and limits hold.
#include <algorithm>
#include <cmath>

#include "KitFixture.h"
#include "platform/colliders/Physics.h"

namespace scope::test {
namespace {

class LookControllerTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects("", R"({"name": "Target", "position": [0, 0, 50],
                                  "components": [{"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}]})"));
    }
    // The first thing the view centre's ray meets, skipping the player's own capsule.
    GameObject* underCrosshair() {
        Transform& cam = at("/Player/FPSCamera")->transform();
        auto hits = Physics::RaycastAll(rt(), cam.position(), cam.forward(), 500);
        std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
        for (auto& h : hits)
            if (h.gameObject && h.gameObject->root()->name != "Player") return h.gameObject;
        return nullptr;
    }
};

struct AimCase {
    const char* name;
    Vec3 target;
    Vec3 baseEuler;
};

TEST_F(LookControllerTest, AimAtPutsTheCrosshairOnTheTarget) {
    const AimCase cases[] = {
        {"ahead and up", {10, 3, 25}, {0, 0, 0}},
        {"behind, left", {-20, 1.6f, -5}, {0, 0, 0}},
        {"low on the ground", {3, 0.2f, 8}, {0, 0, 0}},
        {"steeply up", {5, 12, 5}, {0, 0, 0}},
        {"from a rolled mission view", {-12, 4, 18}, {26.689f, 88.06f, -5.055f}},
        {"from a view facing back", {7, 1, 30}, {-1.72f, -173.644f, 0}},
    };
    GameObject* target = at("/Target");
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        target->transform().setPosition(c.target);
        look()->baseRotation = Quat::euler(c.baseEuler);
        frames(2);  // the moved box reaches the physics world at the next step
        ASSERT_TRUE(look()->aimAt(c.target));
        EXPECT_EQ(underCrosshair(), target);
        frames(3);
        EXPECT_EQ(underCrosshair(), target) << "the view stays on it while nothing drags";
    }
}

TEST_F(LookControllerTest, AimAtBeyondThePitchLimitStopsAtTheLimit) {
    look()->pitchLimits = {-60, 60};
    EXPECT_FALSE(look()->aimAt({0, 100, 1}));
    EXPECT_FLOAT_EQ(look()->lookOffset.y, 60);
    look()->clampYaw = true;
    look()->yawLimits = {-45, 45};
    EXPECT_FALSE(look()->aimAt({-30, 1.6f, 0.01f}));
    EXPECT_FLOAT_EQ(look()->lookOffset.x, -45);
    // Limits written the wrong way round hold the same range; a non-number offset resets.
    look()->yawLimits = {45, -45};
    EXPECT_FALSE(look()->aimAt({-30, 1.6f, 0.01f}));
    EXPECT_FLOAT_EQ(look()->lookOffset.x, -45);
    look()->setLookOffset({NAN, 10});
    EXPECT_FLOAT_EQ(look()->lookOffset.x, 0);
    EXPECT_FLOAT_EQ(look()->lookOffset.y, 10);
}

TEST_F(LookControllerTest, ADragTurnsTheViewByPixelsTimesSensitivity) {
    LookController* l = look();
    l->sensitivity = 2;
    l->degreesPerPixel = 0.05f;
    l->setLookOffset({0, 0});
    Input& in = rt().input();
    in.addTouch({0, {640, 360}, {100, -40}, TouchPhase::Moved});
    frames(1);
    EXPECT_NEAR(l->lookOffset.x, 10, 1e-4);  // 100 px x 0.05 x 2
    EXPECT_NEAR(l->lookOffset.y, -4, 1e-4);
    Vec3 f = at("/Player/FPSCamera")->transform().forward();
    EXPECT_GT(f.x, 0) << "a drag to the right turns right";
    EXPECT_LT(f.y, 0) << "a drag down looks down";

    // Paused, drags do nothing.
    player()->PausePress();
    in.addTouch({0, {640, 360}, {100, 0}, TouchPhase::Moved});
    frames(1);
    EXPECT_NEAR(l->lookOffset.x, 10, 1e-4);
}

TEST_F(LookControllerTest, TheFirstFrameHookSetsTheStartingView) {
    int calls = 0;
    KitHooks::lookFirstFrame.connect([&](LookController& l) {
        ++calls;
        l.baseRotation = Quat::euler(0, 90, 0);
    });
    data.write("scenes/Range.json", "{\"objects\": " + rangeObjects() + "}");
    rt().LoadScene("Range");
    frames(2);
    EXPECT_EQ(calls, 1);
    Vec3 f = at("/Player/FPSCamera")->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4) << "the camera faces the hook's base rotation from the first frame";
}

}  // namespace
}  // namespace scope::test
