// The bullet camera: a far special-attack hit is held back, a bullet flies from the attack
// point to the body part, the game slows to 2 % within 5 m, and the kill shot on arrival kills
// outright and restores normal speed for good.
#include "CombatFixture.h"
#include "combat/BulletCamShot.h"
#include "combat/BulletDestroy.h"
#include "combat/RotateAround.h"
#include "kit/Impacts.h"
#include "kit/KitHooks.h"
#include "mission/level_manager.h"

namespace scope::test {
namespace {

class BulletCam : public CombatFixture {
protected:
    void SetUp() override {
        useDataTemplates({"templates/combat.json"});  // the game's bullet, hole and blood
        json cam = {{"attackPoint", "/AttackPoint"}, {"bullet", "SniperBullet"},  {"speed", 60.0},
                    {"BloodyHoleDecal", "BloodyHole"}, {"hitSound", "impact"},    {"hurtSound", "hurt"},
                    {"bloodSplatterParticle", "BloodSplatter"}, {"Explosion_Sound", "explosion"},
                    {"Flame", "/Flame"},               {"Explosion", "/Explosion"}};
        json objects = {gameManager(json::object(), cam),
                        // Behind the shooter's eyes, turned about: its backward axis looks at the target.
                        {{"name", "AttackPoint"}, {"position", {0, 1.2, -20}}, {"rotation", {0, 180, 0}}},
                        {{"name", "Flame"}, {"active", false}},
                        {{"name", "Explosion"}, {"active", false}},
                        npc(NpcSpec("Target").pays(40))};
        play(objects);
        // Mission control's special attack on every body part.
        std::vector<LocationDamage*> parts;
        at("/Target")->GetComponentsInChildren(parts);
        for (auto* p : parts) {
            p->specialAttack = true;
            p->sloMoKillChance = 1;
            p->bodyPart = LocationDamage::BodyPart::Head;
            p->damageMultiplier = 100;
        }
        damageOf("Target")->hitPoints = 20000;
    }
    BulletCamShot* cam() { return at("/GameManager")->GetComponent<BulletCamShot>(); }
    LocationDamage* chest() { return part("/Target/Chest"); }
    float timeScale() { return rt->time().timeScale(); }
    void shootFrom(float distanceMetres) {
        Vec3 c = chest()->transform().position();
        chest()->ApplyDamage(100, {0, 0, 1}, c - Vec3{0, 0, distanceMetres}, nullptr, true, false);
    }
    // Runs frames until `done` holds (false if it never does within the frame budget).
    bool runUntil(const std::function<bool()>& done, int budget = 20000) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
};

TEST_F(BulletCam, SpecialHitFromFifteenMetresIsAppliedAtOnce) {
    shootFrom(15.0f);
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 20000 - 100 * 100);
    EXPECT_FALSE(cam()->flying());
}

TEST_F(BulletCam, SpecialHitFromFarFliesTheBulletAndHoldsTheShot) {
    shootFrom(15.1f);
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 20000) << "held until the bullet arrives";
    ASSERT_TRUE(cam()->flying());
    EXPECT_TRUE(controllerOf("Target")->navigationStopped()) << "the target is frozen";
    EXPECT_FLOAT_EQ(controllerOf("Target")->walkSpeed, 0);
    GameObject* bullet = cam()->bulletObject();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->transform().localScale, (Vec3{0.5f, 0.4f, 0.5f}));
    frames(1);
    EXPECT_TRUE(bullet->GetComponentInChildren<RotateAround>()->rotate) << "the camera orbits the target";

    // Normal speed until the bullet is within 5 m of the body part, then 2 %.
    Vec3 target = chest()->transform().position();
    ASSERT_TRUE(runUntil([&] { return distance(bullet->transform().position(), target) < 5.2f; }));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    ASSERT_TRUE(runUntil([&] { return distance(bullet->transform().position(), target) < 4.9f; }));
    frames(1);  // the check is made before the frame's move
    EXPECT_FLOAT_EQ(timeScale(), 0.02f);
    // The kill shot on arrival: 500 x 100 kills through 20 000 hit points and pays the reward.
    ASSERT_TRUE(runUntil([&] { return damageOf("Target")->isDead(); }));
    EXPECT_TRUE(loggedLine("FireOff"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_EQ(store().GetInt(keys::TotalScore), 40);
    // The bullet's camera framed the kill from its focus point, the orbit stopped, the trail went.
    Transform* frame = bullet->transform().Find("BulletCamera");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->position(), bullet->transform().Find("Focus")->position());
    EXPECT_FALSE(frame->gameObject().GetComponent<RotateAround>()->rotate);
    EXPECT_FALSE(bullet->transform().Find("Smoke")->gameObject().activeSelf());
    EXPECT_FALSE(bullet->transform().Find("Mesh")->gameObject().activeSelf()) << "hidden at the hit";

    // The impact effects, parented to the body part; the bullet goes 0.1 s later and the
    // game stays at normal speed.
    EXPECT_TRUE(loggedLine("Edr a ra ha"));
    GameObject* hole = rt->FindPath("/Target/Chest/BloodyHole");
    ASSERT_NE(hole, nullptr);
    EXPECT_NEAR(hole->transform().position().z, -0.27f, 1e-3) << "on the chest's front, just off the surface";
    EXPECT_NE(rt->FindPath("/Target/Chest/BloodSplatter"), nullptr);
    Ref<GameObject> flown(bullet);
    frames(10);
    EXPECT_EQ(flown.get(), nullptr) << "removed 0.1 s after the hit";
    EXPECT_FALSE(cam()->flying());
    EXPECT_FLOAT_EQ(timeScale(), 1);
    auto& history = rt->audio().history;
    EXPECT_NE(std::find(history.begin(), history.end(), "impact"), history.end());
    EXPECT_NE(std::find(history.begin(), history.end(), "hurt"), history.end());
}

TEST_F(BulletCam, KillShotDealsFiftyThousandUnderSpecialAttack) {
    damageOf("Target")->hitPoints = 60000;
    shootFrom(30);
    rt->time().setTimeScale(0.02f, "test");
    chest()->KillSHOT();
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 10000) << "500 x 100, whatever the held shot was";
    EXPECT_FLOAT_EQ(timeScale(), 1);
    chest()->KillSHOT();
    EXPECT_TRUE(damageOf("Target")->isDead());
    EXPECT_EQ(store().GetInt(keys::TotalScore), 40);
}

TEST_F(BulletCam, StoryLevelThreeShowsTheExplosionInstead) {
    at("/GameManager")->GetComponent<LevelManager>()->storylevel = 3;
    int heard = 0;
    struct Heard {
        Subscriptions s;
        ~Heard() { s.dropAll(); }
    } listen;
    listen.s.add(KitHooks::impact, [&](const Impact&) { ++heard; });
    const Vec3 feet = at("/Target")->transform().position();
    shootFrom(25);
    ASSERT_TRUE(runUntil([&] { return damageOf("Target")->isDead(); }));
    // The blast shows where the bullet struck and leaves its burn at the victim's feet; it is
    // no bullet's impact, so no impact sound is asked for.
    ImpactRecord* record = ImpactRecord::find(*rt);
    ASSERT_NE(record, nullptr);
    auto bursts = record->bursts(rt->time().time);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_TRUE(bursts[0].blast);
    EXPECT_LT(distance(bursts[0].point, at("/Target/Chest")->transform().position()), 1.0f);
    ASSERT_EQ(record->holes().size(), 1u);
    EXPECT_TRUE(record->holes()[0].scorch);
    EXPECT_LT(distance(record->place(record->holes()[0], rt->time().time).point, feet), 1e-3f);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(at("/Explosion")->activeSelf());
    EXPECT_TRUE(at("/Flame")->activeSelf());
    EXPECT_FALSE(loggedLine("Edr a ra ha"));
    EXPECT_EQ(rt->FindPath("/Target/Chest/BloodSplatter"), nullptr);
    auto& history = rt->audio().history;
    EXPECT_NE(std::find(history.begin(), history.end(), "explosion"), history.end());
}

TEST_F(BulletCam, TheBulletCameraOrbitsItsTargetLookingAtIt) {
    GameObject* camObject = rt->CreateObject("Orbiter");
    camObject->transform().setPosition({3, 1.2f, 0});
    auto* orbit = camObject->AddComponent<RotateAround>();
    orbit->target = at("/Target/Chest");
    frames(1);
    ASSERT_TRUE(orbit->rotate) << "a target makes it orbit";
    Vec3 pivot = at("/Target/Chest")->transform().position();
    gameSeconds(1.8);  // 50 degrees a second: 90 degrees round
    Vec3 p = camObject->transform().position();
    EXPECT_NEAR(distance(p, pivot), 3, 1e-3);
    // Positive degrees about the world up axis turn clockwise seen from above: +x round to -z.
    EXPECT_NEAR(p.x - pivot.x, 0, 0.15);
    EXPECT_NEAR(p.z - pivot.z, -3, 0.05);
    EXPECT_NEAR(dot(camObject->transform().forward(), (pivot - p).normalized()), 1, 1e-2) << "it faces the target";
}

TEST_F(BulletCam, WithoutAnAttackPointTheShotIsLost) {
    cam()->attackPoint = nullptr;
    shootFrom(25);
    EXPECT_TRUE(loggedLine("attack point not found"));
    EXPECT_FALSE(cam()->flying());
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 20000);
}

}  // namespace
}  // namespace scope::test
