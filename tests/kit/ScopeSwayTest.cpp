// The scope's breathing drift: off unless the runtime's sway is on, the same for the same
// seed, steadied by a held breath that runs out, and never in the way of an aimed shot.
#include <cmath>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/ScopeSway.h"

namespace scope::test {
namespace {

class ScopeSwayTest : public KitFixture {
protected:
    void start(bool sway, uint64_t seed = 1) {
        options.sway = sway;
        options.seed = seed;
        boot(rangeObjects("", R"({"name": "Breath", "components": [{"type": "ScopeSway",
                                  "fields": {"look": "/Player/FPSCamera:LookController"}}]})"));
        player()->ScopeIn();
    }
    ScopeSway* sway() { return comp<ScopeSway>("/Breath"); }
    Vec3 view() { return at("/Player/FPSCamera")->transform().forward(); }
    // Degrees between the view and where the look offset alone points it.
    float drift() {
        Quat steady = Quat::euler(-look()->lookOffset.y, look()->lookOffset.x, 0);
        float c = std::clamp(dot(view(), steady * Vec3::forward()), -1.0f, 1.0f);
        return std::acos(c) * kRadToDeg;
    }
    // The view's direction over `seconds`, a sample every tenth of a second.
    std::vector<Vec3> track(double seconds) {
        std::vector<Vec3> out;
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            frames(6);
            out.push_back(view());
        }
        return out;
    }
    // Degrees between two directions.
    static float between(Vec3 a, Vec3 b) { return std::atan2(cross(a, b).length(), dot(a, b)) * kRadToDeg; }
    // The farthest the view turns from where it is now over `seconds`.
    float largestTurn(double seconds) {
        Vec3 from = view();
        float most = 0;
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            frames(6);
            most = std::max(most, between(from, view()));
        }
        return most;
    }
    float largestDrift(double seconds) {
        float most = 0;
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            frames(6);
            most = std::max(most, drift());
        }
        return most;
    }
};

TEST_F(ScopeSwayTest, OffUnlessTheRuntimeAsksForIt) {
    start(false);
    EXPECT_EQ(largestDrift(3), 0.0f);
}

TEST_F(ScopeSwayTest, TheSameSeedDriftsTheSameWayAndAnotherSeedOtherwise) {
    start(true, 7);
    std::vector<Vec3> first = track(3);
    EXPECT_GT(largestDrift(3), 0.1f) << "it drifts visibly: a tenth of a degree is 2% of a 7-degree view";
    EXPECT_LE(largestDrift(3), 0.3f * std::sqrt(2.0f) + 1e-3f);
    start(true, 7);
    std::vector<Vec3> again = track(3);
    start(true, 8);
    std::vector<Vec3> other = track(3);
    float apart = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], again[i]) << i;
        apart = std::max(apart, (first[i] - other[i]).length());
    }
    EXPECT_GT(apart, 1e-3f);
}

TEST_F(ScopeSwayTest, AHeldBreathSteadiesTheViewUntilItRunsOut) {
    start(true, 3);
    rt().input().keyDown("shift");
    frames(30);  // the steadying eases in
    EXPECT_EQ(sway()->breath(), ScopeSway::Breath::held);
    EXPECT_LT(largestTurn(2.5), 0.06f) << "the view stays where the breath was taken";
    // Still held: after four seconds the breath goes out and the drift comes back, stronger.
    frames(90);
    EXPECT_EQ(sway()->breath(), ScopeSway::Breath::recovering);
    EXPECT_GT(largestDrift(2), 0.15f);
    // It cannot be held again until it has recovered; then it can, from the HUD's button too.
    rt().input().keyUp("shift");
    frames(120);
    EXPECT_EQ(sway()->breath(), ScopeSway::Breath::free);
    rt().input().setTouchButton("HoldBreath", true);
    frames(1);
    EXPECT_EQ(sway()->breath(), ScopeSway::Breath::held);
}

TEST_F(ScopeSwayTest, NeitherTakingNorLosingTheBreathThrowsTheAimOffTheReticle) {
    // A shot goes a moment after the player last saw the reticle on the target: the breath
    // taken for it, or running out while it is still held, must not carry the view away. A
    // tenth of a degree is 10 pixels of a 7-degree scope at 720 lines, a third of a torso at
    // 100 m. Seeds and moments put the drift at different points of its waves.
    struct Case {
        uint64_t seed;
        int freeFrames;  // breathing freely before the breath is taken
    } cases[] = {{1, 40}, {3, 100}, {5, 170}, {9, 260}, {12, 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " after " + std::to_string(c.freeFrames) + " frames");
        start(true, c.seed);
        frames(c.freeFrames);
        rt().input().keyDown("shift");
        EXPECT_LT(largestTurn(0.5), 0.1f) << "taking the breath";
        // Held on: the breath goes out four seconds after it was taken.
        while (sway()->breath() == ScopeSway::Breath::held) frames(1);
        EXPECT_LT(largestTurn(0.3), 0.1f) << "the breath going out";
        // Winded, the drift is back in full within a few seconds, and stronger.
        EXPECT_GT(largestDrift(2.5), 0.1f);
        rt().input().keyUp("shift");
    }
}

TEST_F(ScopeSwayTest, AnAimedShotGoesWhereItWasAimedWhileTheViewSways) {
    start(true, 5);
    frames(40);
    ASSERT_GT(drift(), 0.01f);
    Vec3 target{2, 1.7f, 30};
    Vec3 from = at("/Player/FPSCamera")->transform().position();
    ASSERT_TRUE(look()->aimAt(target));
    Vec3 want = (target - from).normalized();
    float off = std::atan2(cross(view(), want).length(), dot(view(), want)) * kRadToDeg;
    EXPECT_LT(off, 0.002f) << "degrees off the aim";
}

}  // namespace
}  // namespace scope::test
