// Time pickups, breakables and the clean-up of objects spawned at a death.
#include "CombatFixture.h"
#include "combat/BreakableCoin.h"
#include "combat/DeathRespawnEnemy.h"
#include "combat/TimePickup.h"
#include "kit/ArrowProjectile.h"
#include "kit/WeaponController.h"
#include "platform/colliders/Rigidbody.h"
#include "mission/level_manager.h"
#include "platform/colliders/BoxCollider.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"

namespace scope::test {
namespace {

// Covers three kinds of short-lived object: clocks that add level time, crates that burst, and
// bodies that clean up after themselves. Small builder functions make the JSON for each, and the
// tests act on the component directly or through a fired rifle, then step game time past the delay
// in question. Immediate effects are read before any step, removals only after it.
class Pickups : public CombatFixture {};

json clock(const char* name, Vec3 at) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "BoxCollider"}},
              {{"type", "AudioSource"}},
              {{"type", "TimePickup"}, {"fields", {{"PickupSound", "coin"}}}}}}};
}

TEST_F(Pickups, TwoPickupsWithinTheirRemovalDelayAddTwentySeconds) {
    play({gameManager(), clock("Clock", {0, 0, 0})});
    LevelManager* lm = at("/GameManager")->GetComponent<LevelManager>();
    auto* pickup = at("/Clock")->GetComponent<TimePickup>();
    // The level's clock runs down while frames pass, so the time that goes by between the two
    // pickups is measured and taken off the expected gain. Six frames are 0.1 s, which makes it
    // before + 20 - 0.1.
    double t0 = rt->time().time;
    float before = lm->timeLeft;
    pickup->PickUp();
    frames(6);  // 0.1 s
    pickup->PickUp();
    float countedDown = static_cast<float>(rt->time().time - t0);
    EXPECT_NEAR(lm->timeLeft, before + 20 - countedDown, 1e-3);
    EXPECT_EQ(std::count(rt->audio().history.begin(), rt->audio().history.end(), "coin"), 2);
    // Brings the total to 0.25 s after the first pickup, past the 0.2 s delay. Counted from the
    // second pickup only 0.15 s have gone by, so a delay restarted by that pickup would leave the
    // clock standing and fail here.
    gameSeconds(0.15);
    EXPECT_EQ(find("/Clock"), nullptr) << "removed 0.2 s after the first pickup";
}

TEST_F(Pickups, ThePlayersShotPicksUpAndWithoutALevelOnlyRemoves) {
    // The rifle stands 10 m before the clock and fires along +z, so the shot meets the clock's
    // collider with no aiming.
    json gun = {{"name", "Gun"}, {"position", {0, 0, -10}}, {"components", {{{"type", "WeaponController"}}}}};
    play({gameManager(), clock("Clock", {0, 0, 0}), gun});
    LevelManager* lm = at("/GameManager")->GetComponent<LevelManager>();
    float before = lm->timeLeft;
    at("/Gun")->GetComponent<WeaponController>()->Fire();
    // No frame has passed since the shot, so the full 10 seconds show without any countdown to
    // take off.
    EXPECT_NEAR(lm->timeLeft, before + 10, 1e-3);

    play({clock("Clock", {0, 0, 0})});
    at("/Clock")->GetComponent<TimePickup>()->PickUp();
    EXPECT_TRUE(rt->audio().history.empty()) << "no controller: no time and no sound";
    gameSeconds(0.25);
    EXPECT_EQ(find("/Clock"), nullptr);
}

json crate(const char* name, float rate, bool particles) {
    // The emission rate also sets the size of the burst. With playOnAwake off there are no
    // particles until the crate breaks, so particleCount() afterwards is the burst alone.
    json comps = {{{"type", "MeshRenderer"}}, {{"type", "BoxCollider"}}, {{"type", "AudioSource"}, {"fields", {{"clip", "impact"}}}},
                  {{"type", "BreakableCoin"}}};
    if (particles)
        comps.push_back({{"type", "ParticleSystem"},
                         {"fields", {{"emissionRate", rate}, {"playOnAwake", false}, {"startLifetime", 0.5}}}});
    return {{"name", name}, {"components", comps}};
}

TEST_F(Pickups, BreakableBreaksAtZeroBurstsAndGoesWhenItsParticlesDie) {
    play({crate("Crate", 2.5f, true), crate("Sturdy", 3.5f, true), crate("Dull", 1, false)});
    auto* crateCoin = at("/Crate")->GetComponent<BreakableCoin>();
    auto* sturdy = at("/Sturdy")->GetComponent<BreakableCoin>();
    // Leaves 0.1 of the 150 hit points, so the crate must still be whole; the next hit takes it
    // below zero.
    sturdy->ApplyDamage(149.9f);
    EXPECT_FALSE(sturdy->isBroken());
    EXPECT_TRUE(at("/Sturdy")->GetComponent<MeshRenderer>()->enabled());
    sturdy->ApplyDamage(1);
    EXPECT_TRUE(sturdy->isBroken());
    EXPECT_EQ(at("/Sturdy")->GetComponent<ParticleSystem>()->particleCount(), 4) << "3.5 rounds to even 4";

    // Exactly 150 brings the hit points to 0, which already counts as broken. The burst of 2
    // matters too: 3.5 becomes 4 under ordinary rounding as well, but 2.5 would become 3, so only
    // this crate shows that halves go to the even number.
    crateCoin->ApplyDamage(150);
    EXPECT_TRUE(crateCoin->isBroken());
    EXPECT_EQ(at("/Crate")->GetComponent<ParticleSystem>()->particleCount(), 2) << "2.5 rounds to even 2";
    EXPECT_FALSE(at("/Crate")->GetComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(at("/Crate")->GetComponent<BoxCollider>()->enabled());
    crateCoin->ApplyDamage(150);  // broken already: nothing more happens
    EXPECT_EQ(at("/Crate")->GetComponent<ParticleSystem>()->particleCount(), 2);

    at("/Dull")->GetComponent<BreakableCoin>()->ApplyDamage(500);
    // Twice the particles' lifetime of 0.5 s, so both bursts have died out and their crates are
    // removed. The dull crate has no particles to wait for and stays.
    gameSeconds(1.0);
    EXPECT_EQ(find("/Crate"), nullptr) << "its particles have died out";
    EXPECT_EQ(find("/Sturdy"), nullptr);
    EXPECT_NE(find("/Dull"), nullptr) << "without particles it stays, invisible";
}

TEST_F(Pickups, ACrateBoundToThePlayersShotsBreaksAtTheSecondHitAndOnlyItsOwn) {
    // The rifle fires down +z from 10 m before the crate; its damage reaches the crate's
    // breakable through the scene binding, 80 a shot against 150 hit points.
    json box = crate("Crate", 4, true);
    box["components"].push_back({{"type", "ShotTarget"},
                                 {"fields", {{"onShot", {{{"target", "/Crate:BreakableCoin"}, {"op", "ApplyDamage"}}}}}}});
    json gun = {{"name", "Gun"}, {"position", {0, 0, -10}}, {"components", {{{"type", "WeaponController"}, {"fields", {{"damage", 80}}}}}}};
    // This rifle stands 5 m to the side and hits the wall, which shows that the binding answers to
    // a hit on the crate itself and not to any shot fired.
    json elsewhere = {{"name", "Gun2"}, {"position", {5, 0, -10}}, {"components", {{{"type", "WeaponController"}, {"fields", {{"damage", 80}}}}}}};
    json wall = {{"name", "Wall"}, {"position", {5, 0, 0}}, {"components", {{{"type", "BoxCollider"}}}}};
    play({box, gun, elsewhere, wall});
    auto* coin = at("/Crate")->GetComponent<BreakableCoin>();
    at("/Gun2")->GetComponent<WeaponController>()->Fire();
    EXPECT_FLOAT_EQ(coin->hitPoints, 150) << "a shot at the wall beside it";
    at("/Gun")->GetComponent<WeaponController>()->Fire();
    EXPECT_FLOAT_EQ(coin->hitPoints, 70);
    EXPECT_FALSE(coin->isBroken());
    // Without this wait the second shot would fall inside the fire interval. The first left 150 -
    // 80 = 70, so another 80 breaks the crate.
    gameSeconds(2);  // the rifle's fire interval
    at("/Gun")->GetComponent<WeaponController>()->Fire();
    EXPECT_TRUE(coin->isBroken());
    EXPECT_FALSE(at("/Crate")->GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(at("/Crate")->GetComponent<ParticleSystem>()->particleCount(), 4);
}

TEST_F(Pickups, BreakingLetsGoOfDecalsAndArrows) {
    json crateObject = crate("Crate", 4, true);
    // The mark sits in a holder, and the holder hangs on the crate. The holder is what returns to
    // the pool, with the mark still inside it, and both must end up switched off for later use.
    json mark = {{"name", "Mark"}, {"components", json::array({{{"type", "MeshRenderer"}}, {{"type", "DecalFader"}}})}};
    json hole = {{"name", "Hole"}, {"children", json::array({mark})}};
    // The bolt starts as an arrow stuck in the crate: a trigger with a kinematic body. Breaking
    // must undo both, or it would hang in the air and pass through things.
    json bolt = {{"name", "Bolt"},
                 {"components", json::array({{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
                                             {{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}},
                                             {{"type", "ArrowProjectile"}}})}};
    crateObject["children"] = json::array({hole, bolt});
    play({crateObject, {{"name", "Pool"}, {"components", {{{"type", "ObjectPool"}}}}}});
    // A broken crate is destroyed later with all its children, so whatever should outlive it has
    // to leave the hierarchy now. The checks follow with no frame between.
    at("/Crate")->GetComponent<BreakableCoin>()->ApplyDamage(150);
    GameObject* holder = at("/Pool/Hole");
    ASSERT_NE(holder, nullptr) << "the decal's holder went back to the pool";
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(at("/Pool/Hole/Mark")->activeSelf());
    GameObject* arrow = at("/Bolt");
    ASSERT_NE(arrow, nullptr) << "the arrow is loose at the top level";
    EXPECT_EQ(arrow->tag, "Usable");
    EXPECT_TRUE(arrow->GetComponent<ArrowProjectile>()->falling);
    EXPECT_FALSE(arrow->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(arrow->GetComponent<BoxCollider>()->isTrigger);
}

json spawnedAtDeath(const char* name, bool destroyCamera) {
    // Builds two children called Camera, one directly under the body and one inside Rig, to show
    // that the clean-up looks only one level down.
    return {{"name", name},
            {"components", {{{"type", "DeathRespawnEnemy"}, {"fields", {{"destroyCamera", destroyCamera}}}}}},
            {"children", {{{"name", "Camera"}}, {{"name", "Rig"}, {"children", {{{"name", "Camera"}}}}}}}};
}

TEST_F(Pickups, DeathCleanUpRemovesTheCameraThenTheBody) {
    play({spawnedAtDeath("Fallen", true), spawnedAtDeath("Watched", false)});
    // The checks fall at 0.95, 1.05 and 1.55 s: the camera must go between the first two and the
    // body between the last two. Both bodies go, but the one with destroyCamera off keeps its
    // camera until then.
    gameSeconds(0.95);
    EXPECT_NE(find("/Fallen/Camera"), nullptr);
    gameSeconds(0.1);
    EXPECT_EQ(find("/Fallen/Camera"), nullptr) << "gone after cameraDelay";
    EXPECT_NE(find("/Fallen/Rig/Camera"), nullptr) << "only the direct child";
    EXPECT_NE(find("/Watched/Camera"), nullptr);
    gameSeconds(0.5);
    EXPECT_EQ(find("/Fallen"), nullptr);
    EXPECT_EQ(find("/Watched"), nullptr);
}

}  // namespace
}  // namespace scope::test
