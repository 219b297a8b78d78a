// The player controller: the pause press, bullet time and the damage handler's death hook.
#include <cmath>
#include <vector>

#include "KitFixture.h"

namespace scope::test {
namespace {

// Boots the range scene before each test, so player(), rifle() and input() have live objects to
// return. A test that needs untouched hit points boots the scene again itself.
class PlayerControllerTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects());
    }
};

TEST_F(PlayerControllerTest, CreatingThePlayerUnpausesTheGame) {
    // Time is stopped before the load, so the 1 read at the end has to come from the load and not
    // from a clock already at full speed.
    rt().time().setTimeScale(0, "test");
    data.write("scenes/Range.json", "{\"objects\": " + rangeObjects() + "}");
    rt().LoadScene("Range");
    frames(2);
    EXPECT_EQ(rt().time().timeScale(), 1.0f);
}

struct PauseCase {
    float startScale;
    bool allowPause;
    float afterFirst, afterSecond;
};

// One player serves all the cases, so the scale must be remembered anew at each pause: the first
// case remembers 1, yet the second has to come back to 0.5. With allowPause off, neither press may
// change the scale.
TEST_F(PlayerControllerTest, ThePausePressTogglesGameTimeAndRestoresTheRememberedScale) {
    const PauseCase cases[] = {
        {1.0f, true, 0.0f, 1.0f},
        {0.5f, true, 0.0f, 0.5f},  // a slowed game comes back slowed, not at full speed
        {0.5f, false, 0.5f, 0.5f},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startScale << " allow " << c.allowPause);
        PlayerController* p = player();
        p->allowPause = c.allowPause;
        rt().time().setTimeScale(c.startScale, "test");
        p->PausePress();
        EXPECT_EQ(rt().time().timeScale(), c.afterFirst);
        double frozenAt = rt().time().time;
        frames(10);
        if (c.afterFirst == 0) {
            EXPECT_EQ(rt().time().time, frozenAt) << "no game time passes while paused";
        }
        p->PausePress();
        EXPECT_EQ(rt().time().timeScale(), c.afterSecond);
    }
}

TEST_F(PlayerControllerTest, BulletTimeSlowsTheGameThenRestoresTheScaleItFound) {
    for (float start : {1.0f, 0.5f}) {
        SCOPED_TRACE(start);
        rt().time().setTimeScale(start, "test");
        PlayerController* p = player();
        // The checks at 0.3 and 0.6 real seconds lie on either side of the 0.5 asked for. Counted
        // in game time the slowdown would stretch itself: at a scale of 0.1, 0.5 game seconds last
        // 5 real ones.
        p->BulletTime(0.5f);
        EXPECT_EQ(rt().time().timeScale(), p->bulletTimeScale);
        seconds(0.3);
        EXPECT_EQ(rt().time().timeScale(), p->bulletTimeScale) << "still slowed 0.3 real seconds in";
        EXPECT_TRUE(p->bulletTimeActive());
        seconds(0.3);
        EXPECT_EQ(rt().time().timeScale(), start) << "the length is real time, not stretched game time";
        EXPECT_FALSE(p->bulletTimeActive());
    }
}

TEST_F(PlayerControllerTest, BulletTimeLeavesAScaleSomeoneElseSetMeanwhile) {
    PlayerController* p = player();
    p->BulletTime(0.5f);
    rt().time().setTimeScale(0.02f, "test");  // a bullet camera takes over
    seconds(0.7);
    EXPECT_EQ(rt().time().timeScale(), 0.02f);

    // Someone else setting the very value of bullet time still owns it.
    rt().time().setTimeScale(1, "test");
    p->BulletTime(0.5f);
    // The value equals bullet time's own, so comparing scales cannot tell who owns it; only the
    // setter's name can. A restore decided by value alone would put back 1 here.
    rt().time().setTimeScale(p->bulletTimeScale, "camera angles");
    seconds(0.7);
    EXPECT_EQ(rt().time().timeScale(), p->bulletTimeScale);
    EXPECT_EQ(rt().time().timeScaleSetBy(), "camera angles");

    // Paused during bullet time: unpausing after it ended returns to full speed.
    rt().time().setTimeScale(1, "test");
    p->BulletTime(0.5f);
    // This press finds the slowed scale, but the second must not bring it back: bullet time is
    // over by then, and nothing would be left to end the slowdown.
    p->PausePress();
    EXPECT_EQ(rt().time().timeScale(), 0.0f);
    seconds(0.7);
    EXPECT_EQ(rt().time().timeScale(), 0.0f) << "bullet time ending does not unpause";
    p->PausePress();
    EXPECT_EQ(rt().time().timeScale(), 1.0f);
}

struct DeathCase {
    const char* name;
    std::vector<float> hits;
    int deathHit;  // index of the hit that kills, -1 for none
    float finalHitPoints;
};

// Hit points start at 100 and the limit is 1, not 0. A hit of 99.5 leaves 0.5, which is death and
// reads as 0; a hit of 99 leaves exactly 1, which is alive, and a further 0.5 then kills.
TEST_F(PlayerControllerTest, TheDeathHookRunsOnceOnTheHitThatTakesHitPointsBelowOne) {
    const DeathCase cases[] = {
        {"one big hit, then more", {150, 10, 10}, 0, 0},
        {"two hits", {60, 60, 5}, 1, 0},
        {"half a point left is dead", {99.5f}, 0, 0},
        {"one point left is alive", {99}, -1, 1},
        {"alive then finished off", {99, 0.5f, 20}, 1, 0},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.name);
        boot(rangeObjects());
        int died = 0, damaged = 0, diedAtHit = -1, hit = 0;
        KitHooks::playerDied.connect([&](PlayerController&) {
            ++died;
            // The hook runs inside ApplyDamage, before the loop counts the hit, so this stores the
            // zero-based index of the killing hit.
            diedAtHit = hit;
        });
        KitHooks::playerDamaged.connect([&](PlayerController&) { ++damaged; });
        PlayerController* p = player();
        for (float h : c.hits) {
            p->ApplyDamage(h);
            ++hit;
        }
        if (c.deathHit >= 0) {
            EXPECT_EQ(died, 1);
            EXPECT_EQ(diedAtHit, c.deathHit);
            // The killing hit is announced too: {60, 60, 5} dies at index 1 and gives 2 calls, not
            // 3.
            EXPECT_EQ(damaged, c.deathHit + 1) << "hits on a dead player are ignored";
            EXPECT_TRUE(p->dead());
        } else {
            EXPECT_EQ(died, 0);
            EXPECT_FALSE(p->dead());
        }
        EXPECT_FLOAT_EQ(p->hitPoints, c.finalHitPoints);
        // The handlers hold references to this case's counters, so they must be gone before the
        // loop body ends and the next case connects its own.
        KitHooks::clear();
    }
}

TEST_F(PlayerControllerTest, ADamageThatIsNotANumberIsRefusedWithALogLine) {
    int damaged = 0;
    KitHooks::playerDamaged.connect([&](PlayerController&) { ++damaged; });
    // Subtracting NaN would make the hit points NaN, and NaN is never below one, so the player
    // could no longer die. The later hit of 100 proves that this did not happen.
    player()->ApplyDamage(NAN);
    EXPECT_EQ(player()->hitPoints, 100);
    EXPECT_EQ(damaged, 0);
    EXPECT_TRUE(rt().log().containsSince(0, "not a finite number"));
    player()->ApplyDamage(100);
    EXPECT_TRUE(player()->dead()) << "the refused value left the handler working";
}

TEST_F(PlayerControllerTest, ScopeInAndOutSetTheSixFlagsAndTheCameraView) {
    PlayerController* p = player();
    InputState* in = input();
    rifle()->zoomFieldOfView = 7;
    p->ScopeIn();
    EXPECT_TRUE(in->zoomPress && in->zoomHold && in->zoom);
    EXPECT_TRUE(p->zoomEnd && p->zoomStart && p->zoomed);
    frames(2);
    ASSERT_NE(p->camera(), nullptr);
    EXPECT_EQ(p->camera()->fieldOfView, 7.0f) << "scoped view uses the weapon's zoom field of view";
    p->ScopeOut();
    EXPECT_FALSE(in->zoomPress || in->zoomHold || in->zoom);
    EXPECT_FALSE(p->zoomEnd || p->zoomStart || p->zoomed);
    frames(2);
    EXPECT_EQ(p->camera()->fieldOfView, p->normalFieldOfView);

    // The game's plain zoom button sets only the input's zoom flag; the player follows.
    in->zoom = true;
    frames(1);
    // Unlike ScopeIn, which raises all three flags, the plain button keeps zoomEnd opposite to
    // zoomed.
    EXPECT_TRUE(p->zoomed && p->zoomStart && !p->zoomEnd);
    in->zoom = false;
    frames(1);
    EXPECT_TRUE(!p->zoomed && !p->zoomStart && p->zoomEnd);
}

}  // namespace
}  // namespace scope::test
