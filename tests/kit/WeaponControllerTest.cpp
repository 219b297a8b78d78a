// The rifle: a shot through the crosshair reaches what the view centre is on and hands it to
// the game with the shot's values; magazine, spare count, reload and the fire rate.
#include <algorithm>
#include <vector>

#include "KitFixture.h"

namespace scope::test {
namespace {

// Boots the range scene for each test and records what the hooks report: shots are copied into
// hits, while ammo changes are only counted. The listeners are connected after the boot, so the
// counts leave out whatever was announced during it.
class WeaponControllerTest : public KitFixture {
protected:
    std::vector<ShotHit> hits;
    int ammoCalls = 0;
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects());
        KitHooks::shotHit.connect([this](const ShotHit& h) { hits.push_back(h); });
        KitHooks::ammoChanged.connect([this](WeaponController&) { ++ammoCalls; });
    }
    Vec3 cameraPosition() { return at("/Player/FPSCamera")->transform().position(); }
    // Counts over the whole audio history, so a test that wants only new plays has to compare with
    // an earlier count.
    int clipsPlayed(const std::string& clip) {
        auto& h = rt().audio().history;
        return static_cast<int>(std::count(h.begin(), h.end(), clip));
    }
};

TEST_F(WeaponControllerTest, AShotThroughTheCrosshairHitsTheBodyPartItIsOn) {
    for (const char* part : {"Head", "Body", "Legs"}) {
        SCOPED_TRACE(part);
        hits.clear();
        GameObject* target = at(std::string("/NPC/") + part);
        ASSERT_TRUE(look()->aimAt(target->transform().position()));
        WeaponController* w = rifle();
        ASSERT_TRUE(w->TryFire());
        ASSERT_EQ(hits.size(), 1u) << "the shot reached the game's hook once";
        const ShotHit& h = hits[0];
        EXPECT_EQ(h.hit.gameObject, target);
        EXPECT_FLOAT_EQ(h.damage, 75);
        Vec3 cam = cameraPosition();
        EXPECT_LT(distance(h.attackerPosition, cam), 1e-4f) << "attacker position is the player camera";
        Vec3 want = (target->transform().position() - cam).normalized();
        // For unit vectors, a dot product above 0.99999 means an angle under about 0.26 degrees.
        // The length check that follows is part of this: an overlong direction could pass the dot
        // test while pointing elsewhere.
        EXPECT_GT(dot(h.direction, want), 0.99999f);
        EXPECT_NEAR(h.direction.length(), 1.0f, 1e-5f);
        EXPECT_EQ(h.attacker, &w->transform()) << "the attacker is the weapon";
        EXPECT_TRUE(h.isPlayer);
        EXPECT_FALSE(h.isExplosion);
        EXPECT_EQ(h.weapon, w);
        w->magazineAmmo = w->magazineSize;  // keep shooting without reloads
    }
}

TEST_F(WeaponControllerTest, AShotPastTheHeadHitsNothingAndTheShooterNeverHitsHimself) {
    Vec3 head = at("/NPC/Head")->transform().position();
    ASSERT_TRUE(look()->aimAt(head + Vec3{0, 0.4f, 0}));
    // TryFire answers whether a shot left the rifle, not whether it hit, so it is true here
    // although the ray passes above the head and lastHit() stays empty.
    ASSERT_TRUE(rifle()->TryFire());
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(rifle()->lastHit().has_value());
    EXPECT_EQ(clipsPlayed("shot"), 1) << "the firing sound plays whether or not it hits";
}

TEST_F(WeaponControllerTest, MagazineSpareCountsAndReload) {
    WeaponController* w = rifle();
    w->magazineSize = 2;
    w->magazineAmmo = 2;
    w->spareAmmo = 3;
    w->reloadTime = 0.5f;
    ammoCalls = 0;
    auto counts = [w] { return std::pair{w->magazineAmmo, w->spareAmmo}; };

    w->Reload();
    EXPECT_FALSE(w->isReloading()) << "a full magazine needs no reload";
    w->Fire();
    EXPECT_EQ(counts(), std::pair(1, 3));
    // No time passes between the two shots, so Fire does not wait for the fire interval; that rate
    // governs the held trigger.
    w->Fire();
    EXPECT_EQ(counts(), std::pair(0, 3));
    EXPECT_TRUE(w->isReloading()) << "an emptied magazine reloads by itself";
    EXPECT_FALSE(w->TryFire()) << "nothing leaves during a reload";
    seconds(0.6);
    EXPECT_FALSE(w->isReloading());
    // A reload moves as many bullets as are missing, limited by the spares: 0 and 3 become 2 and
    // 1. The next reload misses 2 but finds 1, giving 1 and 0.
    EXPECT_EQ(counts(), std::pair(2, 1));
    w->Fire();
    w->Fire();
    seconds(0.6);
    EXPECT_EQ(counts(), std::pair(1, 0)) << "the last spare bullet fills what it can";
    w->Fire();
    EXPECT_EQ(counts(), std::pair(0, 0));
    const int shots = w->shotsFired();
    // Taken just before the refused shot, so that clicks from earlier in the test do not matter.
    const int clicks = clipsPlayed("click");
    EXPECT_FALSE(w->TryFire());
    EXPECT_EQ(w->shotsFired(), shots);
    EXPECT_EQ(clipsPlayed("click"), clicks + 1) << "an empty rifle clicks";
    EXPECT_FALSE(w->isReloading()) << "no spares, no reload";
    // Every change was announced: 5 shots and 2 refills.
    EXPECT_EQ(ammoCalls, 7);
}

TEST_F(WeaponControllerTest, HeldFireShootsAtTheFireRateAndNotWhilePaused) {
    WeaponController* w = rifle();
    w->fireInterval = 1.0f;
    // Ten rounds outlast the four shots of this test, so no reload disturbs the timing.
    w->magazineSize = w->magazineAmmo = 10;
    ASSERT_TRUE(look()->aimAt(at("/NPC/Body")->transform().position()));
    input()->fireHold = true;
    seconds(2.5);
    EXPECT_EQ(w->shotsFired(), 3) << "at 0, 1 and 2 s";
    player()->PausePress();
    seconds(2);
    EXPECT_EQ(w->shotsFired(), 3) << "a frozen game does not shoot";
    player()->PausePress();
    // Game time stood at 2.5 s during the pause, so 0.6 s more reaches 3.1 s and passes the shot
    // due at 3 s. The one after it is due at 4 s.
    seconds(0.6);
    EXPECT_EQ(w->shotsFired(), 4) << "held fire goes on once unfrozen";
    input()->fireHold = false;
    seconds(2);
    EXPECT_EQ(w->shotsFired(), 4) << "letting go stops it";
}

TEST_F(WeaponControllerTest, ADeadPlayerCannotFire) {
    player()->ApplyDamage(1000);
    EXPECT_FALSE(rifle()->TryFire());
    EXPECT_EQ(rifle()->shotsFired(), 0);
}

}  // namespace
}  // namespace scope::test
