// Footfalls: one for each half stride covered, alternating feet, and only near the camera.
#include <gtest/gtest.h>

#include <vector>

#include "kit/Footsteps.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

class FootstepsTest : public RuntimeFixture {
protected:
    // A camera at the origin and a walker (no figure: taken as walking) `metres` ahead of it.
    void SetUp() override {
        buildList({"S"});
        scene("S", R"({"objects": [
          {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
          {"name": "Walker", "components": [{"type": "Footsteps", "fields": {"clip": "footstep", "range": 20}}]}]})");
        start("S");
        walker = at("/Walker");
    }
    // Moves the walker `step` metres along x each frame, `count` times, from `from`.
    std::vector<float> walk(Vec3 from, float step, int count) {
        walker->transform().setPosition(from);
        frames(1);
        uint64_t mark = rt->audio().logged();
        for (int i = 1; i <= count; ++i) {
            walker->transform().setPosition(from + Vec3{step * static_cast<float>(i), 0, 0});
            frames(1);
        }
        std::vector<float> pitches;
        for (const SoundLogEntry* e : rt->audio().since(mark)) {
            EXPECT_EQ(e->clip, "footstep");
            EXPECT_EQ(e->source, "Walker");
            EXPECT_TRUE(e->positional);
            pitches.push_back(e->pitch);
        }
        return pitches;
    }
    GameObject* walker = nullptr;
};

TEST_F(FootstepsTest, OneFootfallPerHalfStrideOnlyNearTheCamera) {
    struct Case {
        const char* what;
        Vec3 from;
        float step;
        int frames;
        size_t steps;
    };
    // A walking stride is 1.4 m: a footfall every 0.7 m.
    const Case cases[] = {
        {"3 m walked 5 m away", {0, 0, 5}, 0.1f, 30, 4},
        {"3 m walked 25 m away", {0, 0, 25}, 0.1f, 30, 0},
        {"standing", {0, 0, 5}, 0, 30, 0},
        {"one 5 m jump", {0, 0, 5}, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> pitches = walk(c.from, c.step, c.frames);
        ASSERT_EQ(pitches.size(), c.steps);
        for (size_t i = 1; i < pitches.size(); ++i) EXPECT_NE(pitches[i], pitches[i - 1]) << "left, right";
    }
    EXPECT_EQ(walker->GetComponent<Footsteps>()->stepsPlayed(), 4u);
}

}  // namespace
}  // namespace scope::test
