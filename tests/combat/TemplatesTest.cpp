// The game's own combat data: the NPC, bullet-camera and rifle templates load, are wired to
// their own parts, and behave in a level-like scene.
#include "CombatFixture.h"
#include "combat/BulletCamFraming.h"
#include "combat/BulletCamShot.h"
#include "kit/Impacts.h"
#include "kit/KitHooks.h"
#include "kit/PersonFigure.h"
#include "kit/ScopeGlass.h"
#include "kit/BodyRemover.h"
#include "kit/WeaponController.h"
#include "mission/level_manager.h"
#include "platform/media/Camera.h"
#include "platform/colliders/Rigidbody.h"

namespace scope::test {
namespace {

// Runs the real template files in a level-like scene and follows a shot from the carried rifle to
// the body on the ground. playLevel builds the scene, fireAt aims the player's camera and fires,
// and shootToTheFall carries a bullet-camera kill through the flight and the held strike to the
// fall camera. An ordinary shot does its damage inside fireAt; once the hit zones are armed for
// the special attack, the bullet has to fly first and the tests must step time. ImpactRecord holds
// the beat, BulletCamHold the view and PersonFigure the drawn body, and most bullet-camera tests
// compare these.
class Templates : public CombatFixture {
protected:
    // A level-like scene over the real template files: the player on a roof 60 m south of the
    // NPCs, looking north, with the rifle rack, the HUD crosshairs and the bullet camera.
    void playLevel(json npcs, int selectedWeapon = 0) {
        // The templates must be known before play, since the objects below refer to them by name.
        useDataTemplates({"templates/npcs.json", "templates/combat.json", "templates/rifles.json"});
        // Several of these values are paths into the scene built below, so the attack point under
        // the camera and the two story effects must keep their names and stay in the object list.
        json cam = {{"attackPoint", "/Player/FPSCamera/BulletAttackPoint"},
                    {"bullet", "SniperBullet"},
                    {"speed", 60.0},
                    {"BloodyHoleDecal", "BloodyHole"},
                    {"hitSound", "impact"},
                    {"hurtSound", "hurt"},
                    {"Explosion_Sound", "explosion"},
                    {"bloodSplatterParticle", "BloodSplatter"},
                    {"Flame", "/StoryFire"},
                    {"Explosion", "/StoryExplosion"}};
        // The ground is a box 1 m high centred at -0.5, so its top is at 0, where the NPCs stand.
        // The player is at a height of 10 with the camera 1.6 above, so shots come from 11.6 m up
        // and slope downwards.
        json objects = {
            gameManager(json::object(), cam),
            {{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {300, 1, 300}}}}}}}},
            {{"name", "ScopeCanvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {{{"template", "ScopeCrosshairs"}}}}},
            {{"name", "Player"},
             {"position", {0, 10, -60}},
             {"children",
              {{{"name", "FPSMain"}, {"components", {{{"type", "InputState"}}, {{"type", "PlayerController"}, {"fields", {{"cameraObject", "/Player/FPSCamera"}}}}}}},
               {{"name", "FPSBody"}, {"tag", "Player"}, {"layer", 8}, {"components", {{{"type", "CapsuleCollider"}}, {{"type", "PlayerWalker"}}}}},
               {{"name", "FPSCamera"},
                {"position", {0, 1.6, 0}},
                {"components", {{{"type", "Camera"}}}},
                {"children", {{{"template", "SniperRifles"}}, {{"template", "BulletAttackPoint"}}}}}}}},
            {{"template", "StoryExplosion"}},
            {{"template", "StoryFire"}},
        };
        for (auto& n : npcs) objects.push_back(n);
        play(objects, json::object(), [&] {
            store().SetInt(keys::SelectedWeapon, selectedWeapon);
        });
    }
    // Points the player's camera at a world point and fires the carried rifle.
    WeaponController* rifle() { return WeaponController::instance.get(); }
    void fireAt(Vec3 point) {
        Transform& cam = at("/Player/FPSCamera")->transform();
        cam.LookAt(point);
        frames(1);  // the physics step sees the NPCs where they stand
        // An ASSERT inside a helper leaves only the helper. The calling test goes on, so a missing
        // rifle shows up there as a shot that did nothing.
        ASSERT_NE(rifle(), nullptr);
        rifle()->Fire();
    }
    // Shoots the person at path `n` in the chest through the bullet camera and steps to the
    // end of the held strike: the fall camera then, and the dying figure (the person's own, or
    // the corpse put in its place where he stood).
    void shootToTheFall(const std::string& n, Ref<BulletCamHold>& hold, PersonFigure*& figure) {
        std::vector<LocationDamage*> parts;
        at(n)->GetComponentsInChildren(parts);
        // Every zone is armed, so the bullet camera takes the shot wherever on the body it lands.
        for (auto* p : parts) p->armSpecialAttack();
        // Noted before the shot, because a replaced NPC is gone by the time his corpse has to be
        // found.
        const Vec3 stood = at(n)->transform().position();
        fireAt(at(n + "/Chest")->transform().position());
        // The reference turns empty when the NPC is destroyed, so the wait below treats an empty
        // one as dead. A plain pointer would dangle for those whom a corpse replaces.
        Ref<CharacterDamage> npcDamage(damageOf(n.substr(1)));
        ASSERT_TRUE(stepUntil([&] { return !npcDamage || npcDamage->isDead(); }, 60, "the target to die"));
        frames(2);
        ImpactRecord* record = ImpactRecord::find(*rt);
        ASSERT_TRUE(record && record->beat().on);
        hold = rt->FindObjectOfType<BulletCamHold>();
        ASSERT_TRUE(hold);
        ASSERT_TRUE(stepUntil([&] { return !record->beat().on; }, 2, "the beat to end"));
        figure = nullptr;
        // The person's own figure comes first. If he is gone, the corpse within 1.5 m of where he
        // stood is taken, because earlier victims may have left corpses of the same name elsewhere
        // in the scene.
        if (GameObject* t = find(n)) figure = t->GetComponentInChildren<PersonFigure>();
        if (!figure)
            for (GameObject* r : rt->roots())
                if (r->name == "Corpse" && distance(r->transform().position(), stood) < 1.5f)
                    figure = r->GetComponent<PersonFigure>();
        ASSERT_NE(figure, nullptr);
    }
    static json instance(const char* tmpl, const char* name, Vec3 at) {
        return {{"template", tmpl}, {"name", name}, {"position", {at.x, at.y, at.z}}};
    }
};

TEST_F(Templates, EveryNpcTemplateDiesItsOwnWayAndPaysItsReward) {
    struct Case {
        const char* tmpl;
        const char* name;
        float x;
        int reward;
        bool replaced;
    } cases[] = {
        {"NpcEnemy", "Guard", -8, 50, false},
        {"NpcEnemyReplaced", "Driver", -4, 50, true},
        {"NpcBoss", "Boss", 0, 100, false},
        {"NpcCivilian", "Walker", 4, 0, false},
        {"NpcCivilianReplaced", "Shopper", 8, 0, true},
    };
    json npcs = json::array();
    for (auto& c : cases) npcs.push_back(instance(c.tmpl, c.name, {c.x, 0, 0}));
    playLevel(npcs);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterDamage* cd = damageOf(c.name);
        ASSERT_NE(cd, nullptr);
        // A template whose NPC is replaced has fewer than two ragdoll bodies of its own; one that
        // dies in place has a full set. The table must agree with the template data.
        EXPECT_EQ(cd->ragdollBodies().size() < 2, c.replaced);
        // The score adds up over all five kills, so each reward is measured as a difference.
        int before = store().GetInt(keys::TotalScore);
        Vec3 head = at(std::string("/") + c.name + "/Head")->transform().position();
        fireAt(head);
        // Nobody is armed for the special attack, so the hit lands within fireAt and can be read
        // at once. It must be read before the next frame, after which a replaced NPC and his
        // component no longer exist.
        EXPECT_TRUE(cd->isDead());
        EXPECT_EQ(store().GetInt(keys::TotalScore) - before, c.reward);
        frames(1);
        if (c.replaced) {
            EXPECT_EQ(find(std::string("/") + c.name), nullptr);
        } else {
            EXPECT_NE(find(std::string("/") + c.name), nullptr) << "dies in place";
            EXPECT_TRUE(at(std::string("/") + c.name)->GetComponent<BodyRemover>()->enabled());
        }
    }
    // Both replacement NPCs left a one-piece corpse whose chest carries the body.
    int corpses = 0;
    // Driver and Shopper are the two replaced ones. Their corpses have gone nowhere yet, so
    // exactly two are expected.
    for (GameObject* r : rt->roots())
        if (r->name == "Corpse") {
            ++corpses;
            EXPECT_NE(r->transform().Find("Chest")->gameObject().GetComponent<Rigidbody>(), nullptr);
        }
    EXPECT_EQ(corpses, 2);
}

TEST_F(Templates, TheCarriedRifleIsTheChosenOneWithItsOwnDamage) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0})}, 4);
    const char* rifles[] = {"Dragunov", "MSR", "UTR", "DKS", "BarrelSniper", "VSS"};
    // The array follows the order of the stored index, so index 4 is BarrelSniper. Rifle and
    // crosshair are looked up by the same name and must switch together.
    for (int i = 0; i < 6; ++i) {
        std::string r = rifles[i];
        EXPECT_EQ(at("/Player/FPSCamera/SniperRifles/" + r)->activeSelf(), i == 4) << r;
        EXPECT_EQ(at("/ScopeCanvas/ScopeCrosshairs/" + r)->activeSelf(), i == 4) << r;
    }
    EXPECT_TRUE(at("/Player/FPSCamera/SniperRifles/BarrelSniper/Model")->activeSelf());
    ASSERT_EQ(rifle(), at("/Player/FPSCamera/SniperRifles/BarrelSniper")->GetComponent<WeaponController>());
    EXPECT_EQ(rifle()->fireSound.name, "shot_barrel");
    // With 1000 hit points the target survives, and the rifle's damage can be read as a
    // difference: 1000 - 85 = 915.
    damageOf("Target")->hitPoints = 1000;
    fireAt(at("/Target/Chest")->transform().position());
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 915) << "85 on the chest";
    EXPECT_EQ(rt->audio().history.back(), "shot_barrel");
}

TEST_F(Templates, AHitThatDoesNotKillBleedsAndJoltsTheBodyAwayFromTheShot) {
    // The rifle on the roof to the south fires north, along +z, at a gunman standing idle
    // (a thousand hit points: not hurt enough to turn and fire back, so only the strike moves him).
    struct Case {
        const char* zone;
        BodyPart watched;  // the drawn part that shows the jolt
        Vec3 way;          // the way it must go, at least 4 cm
    } cases[] = {{"Chest", BodyPart::Head, {0, 0, 1}}, {"Head", BodyPart::Head, {0, 0, 1}},
                 {"Legs", BodyPart::Pelvis, {0, -1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        playLevel({instance("NpcEnemy", "Target", {0, 0, 0})});
        damageOf("Target")->hitPoints = 1000;
        // Lets the figure settle into its idle stance first, so that the position taken as
        // "before" is not part of a starting movement.
        gameSeconds(0.5);
        PersonFigure* figure = at("/Target")->GetComponent<PersonFigure>();
        Transform& part = figure->partObject(c.watched)->transform();
        const Vec3 before = part.position();
        // The aim point is stored because the body moves when hit; the blood is later searched for
        // within 0.4 m of where the shot went in, not of where the zone has gone.
        const Vec3 aim = at(std::string("/Target/") + c.zone)->transform().position();
        fireAt(aim);
        ASSERT_LT(damageOf("Target")->hitPoints, 1000.0f) << "the shot struck";
        ASSERT_EQ(figure->stance(), Stance::Idle);
        // Blood where it went in, at once.
        bool bled = false;
        for (const auto& b : ImpactRecord::of(*rt).bursts(rt->time().time))
            bled = bled || (b.surface == SurfaceKind::Body && distance(b.point, aim) < 0.4f);
        EXPECT_TRUE(bled);
        gameSeconds(0.1);
        // The dot product measures only the movement along the expected direction. For the legs
        // that is {0, -1, 0}, so the pelvis must sink by more than 4 cm; a sideways sway of any
        // size would not pass.
        EXPECT_GT(dot(part.position() - before, c.way), 0.04f);
        // He recovers, where he stood.
        gameSeconds(1.2);
        EXPECT_LT(distance(part.position(), before), 0.01f);
    }
}

TEST_F(Templates, RagdollPhysicsDropsTheGun) {
    playLevel({instance("NpcEnemy", "Guard", {0, 0, 0})});
    CharacterDamage* cd = damageOf("Guard");
    // The switch is a plain field that takes effect when the NPC next updates, so a frame must
    // pass after each change.
    cd->ragdollActive = true;
    frames(1);
    EXPECT_FALSE(at("/Guard/Model/Gun")->activeSelf());
    ASSERT_NE(cd->droppedGun(), nullptr);
    EXPECT_EQ(cd->droppedGun()->name, "DroppedRifle");
    for (auto& b : cd->ragdollBodies()) EXPECT_FALSE(b->isKinematic);
    cd->ragdollActive = false;
    frames(1);
    EXPECT_TRUE(at("/Guard/Model/Gun")->activeSelf());
    // The gun in the hands is back after one frame, but the dropped copy is looked for only after
    // a second one, when its removal has gone through.
    frames(1);
    EXPECT_EQ(cd->droppedGun(), nullptr) << "the dropped gun goes when the pose comes back";
}

TEST_F(Templates, BulletCameraFlightWithTheGamesBullet) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0}), instance("NpcEnemyReplaced", "Other", {6, 0, 0})});
    for (const char* n : {"Target", "Other"}) {
        std::vector<LocationDamage*> parts;
        at(std::string("/") + n)->GetComponentsInChildren(parts);
        // Sets the special attack by hand, with a multiplier of 100 that makes even a chest hit
        // deadly.
        for (auto* p : parts) {
            p->specialAttack = true;
            p->bodyPart = LocationDamage::BodyPart::Head;
            p->damageMultiplier = 100;
        }
    }
    BulletCamShot* cam = at("/GameManager")->GetComponent<BulletCamShot>();
    // The log is kept through the whole test, so the number of matching lines must equal the
    // number of flights so far: 1 after the first target, 2 after the second.
    int flights = 0;
    for (const char* n : {"Target", "Other"}) {
        SCOPED_TRACE(n);
        ++flights;
        fireAt(at(std::string("/") + n + "/Chest")->transform().position());
        ASSERT_TRUE(cam->flying());
        Ref<CharacterDamage> npcDamage(damageOf(n));
        // At 60 frames a second, as played: the slow part takes a few seconds of real time.
        EXPECT_TRUE(stepUntil([&] { return !npcDamage || npcDamage->isDead(); }, 60, std::string(n) + " to die"));
        EXPECT_EQ(countLogged("Edr a ra ha"), flights) << "the backward ray found the body";
        // Half a second at 60 frames a second, in which the flight must end and normal game speed
        // return. If the time scale stayed low, the second flight would start in slow motion.
        for (int i = 0; i < 30; ++i) frames(1);
        EXPECT_FALSE(cam->flying());
        EXPECT_FLOAT_EQ(rt->time().timeScale(), 1);
    }
}

TEST_F(Templates, ABulletCameraKillShowsItsImpactOnArrivalHoldsItAndTakesOnePhoto) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0}), instance("NpcEnemy", "Other", {6, 0, 0})});
    for (const char* n : {"Target", "Other"}) {
        std::vector<LocationDamage*> parts;
        at(std::string("/") + n)->GetComponentsInChildren(parts);
        for (auto* p : parts) p->armSpecialAttack();
    }
    std::vector<Impact> impacts;
    // The subscriber below writes to the local vector impacts by reference, so it must be dropped
    // before that vector goes. This object is declared after the vector and is therefore destroyed
    // first, also when an ASSERT leaves the test early.
    struct Heard {
        Subscriptions s;
        ~Heard() { s.dropAll(); }
    } heard;
    heard.s.add(KitHooks::impact, [&](const Impact& i) { impacts.push_back(i); });
    BulletCamShot* cam = at("/GameManager")->GetComponent<BulletCamShot>();
    // Raised before each comparison and never reset, because the record counts photos for the
    // whole scene: 1 after the first kill, 2 after the second.
    uint32_t photos = 0;
    for (const char* n : {"Target", "Other"}) {
        SCOPED_TRACE(n);
        impacts.clear();
        Vec3 chest = at(std::string("/") + n + "/Chest")->transform().position();
        fireAt(chest);
        ASSERT_TRUE(cam->flying());
        EXPECT_TRUE(impacts.empty()) << "nothing shows at the target before the bullet gets there";
        Ref<CharacterDamage> npcDamage(damageOf(n));
        ASSERT_TRUE(stepUntil([&] { return !npcDamage || npcDamage->isDead(); }, 60, std::string(n) + " to die"));
        ASSERT_EQ(impacts.size(), 1u) << "one impact, when the bullet arrives";
        EXPECT_EQ(impacts[0].surface, SurfaceKind::Body);
        EXPECT_LT(distance(impacts[0].point, chest), 0.5f);

        // The beat: the impact's own view is held for a moment of real time, the game running
        // on at the speed the kill shot set; then the fall from the side.
        frames(2);
        // Taken two frames after the death, so the beat may already have run for about 0.03 s. The
        // tolerance of 0.06 s around half a second covers that.
        double beatStart = rt->time().unscaledTime;
        ImpactRecord* record = ImpactRecord::find(*rt);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->beat().on);
        ASSERT_TRUE(record->beat().burst.has_value()) << "the kill's burst blooms in the beat";
        EXPECT_FLOAT_EQ(rt->time().timeScale(), 1);
        BulletCamHold* hold = rt->FindObjectOfType<BulletCamHold>();
        ASSERT_NE(hold, nullptr);
        // Copied now, while the impact's view is held, because the same object moves on to the
        // fall when the beat ends.
        Vec3 onImpact = hold->transform().position();
        EXPECT_LT(distance(onImpact, chest), 3.0f) << "close, where the bullet's camera was";
        EXPECT_TRUE(stepUntil([&] { return !record->beat().on; }, 2, "the beat to end"));
        EXPECT_NEAR(rt->time().unscaledTime - beatStart, 0.5, 0.06) << "half a second of real time";
        EXPECT_GT(distance(hold->transform().position(), onImpact), 1.0f) << "on to the fall";
        // The hold destroys itself when it is done. The reference turns empty then, which the wait
        // uses as its end; the plain pointer must not be used after that.
        Ref<BulletCamHold> holding(hold);
        EXPECT_TRUE(stepUntil([&] { return !holding; }, 5, "the hold to end"));
        EXPECT_EQ(record->killPhotos(), ++photos) << "one photo for each kill, however long the hold";
    }
}

TEST_F(Templates, EachRifleHasItsOwnScopeGlassAndTheChosenOnesIsShown) {
    playLevel({}, 3);
    const char* rifles[] = {"Dragunov", "MSR", "UTR", "DKS", "BarrelSniper", "VSS"};
    std::vector<ScopeGlass*> glasses;
    for (const char* r : rifles) {
        ScopeGlass* g = at(std::string("/ScopeCanvas/ScopeCrosshairs/") + r)->GetComponent<ScopeGlass>();
        ASSERT_NE(g, nullptr) << r << " has no glass of its own";
        glasses.push_back(g);
    }
    // Two glasses count as alike only if the tint with its alpha and both vignette values match
    // exactly. A difference in any one of them is enough.
    auto same = [](const ScopeGlass& a, const ScopeGlass& b) {
        return a.tint.r == b.tint.r && a.tint.g == b.tint.g && a.tint.b == b.tint.b && a.tint.a == b.tint.a &&
               a.vignetteFrom == b.vignetteFrom && a.vignette == b.vignette;
    };
    // Compares each pair once, 15 for six rifles, so a glass copied from another template without
    // changes is found and both names are given.
    for (size_t i = 0; i < glasses.size(); ++i)
        for (size_t j = i + 1; j < glasses.size(); ++j)
            EXPECT_FALSE(same(*glasses[i], *glasses[j])) << rifles[i] << " and " << rifles[j] << " look alike";
    // Asks for the glass that is in effect, with nothing but the stored index 3 to decide it.
    // Since the glasses all differ, a match with entry 3 cannot come from another rifle.
    LensGlass shown = ScopeGlass::shown(*rt);
    EXPECT_FLOAT_EQ(shown.tint.r, glasses[3]->tint.r) << "the chosen rifle's, not the first in the scene";
    EXPECT_FLOAT_EQ(shown.vignetteFrom, glasses[3]->vignetteFrom);
}

TEST_F(Templates, TheBulletCameraFramesTheTargetFromTheFrameOfTheShot) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0})});
    std::vector<LocationDamage*> parts;
    at("/Target")->GetComponentsInChildren(parts);
    for (auto* p : parts) p->armSpecialAttack();
    Vec3 chest = at("/Target/Chest")->transform().position();
    fireAt(chest);
    BulletCamShot* cam = at("/GameManager")->GetComponent<BulletCamShot>();
    // No frame may be stepped between the shot and the checks below: the camera has to point the
    // right way from the moment the bullet is made, not after its first update.
    ASSERT_TRUE(cam->flying());
    // Before any update has run on the new bullet: the picture drawn at the end of this frame.
    BulletCamFraming* framing = cam->bulletObject()->GetComponentInChildren<BulletCamFraming>(true);
    ASSERT_NE(framing, nullptr);
    const Transform& view = framing->transform();
    // A dot product of unit vectors above 0.99 means the view is within about 8 degrees of the
    // chest.
    EXPECT_GT(dot(view.forward(), (chest - view.position()).normalized()), 0.99f) << "looking at the target";
}

TEST_F(Templates, AKillThatBlowsUpIsHeldFromTheSideNotFromInsideTheFire) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0})});
    // At story level 3 the kill sets off an explosion, which the burst's blast flag confirms
    // below. It is set on the running level, before the shot.
    at("/GameManager")->GetComponent<LevelManager>()->storylevel = 3;
    std::vector<LocationDamage*> parts;
    at("/Target")->GetComponentsInChildren(parts);
    for (auto* p : parts) p->armSpecialAttack();
    Vec3 chest = at("/Target/Chest")->transform().position();
    fireAt(chest);
    Ref<CharacterDamage> npcDamage(damageOf("Target"));
    ASSERT_TRUE(stepUntil([&] { return !npcDamage || npcDamage->isDead(); }, 60, "the target to die"));
    frames(2);
    ImpactRecord* record = ImpactRecord::find(*rt);
    ASSERT_TRUE(record && record->beat().on);
    ASSERT_TRUE(record->beat().burst.has_value() && record->beat().burst->blast) << "the blast blooms in the beat";
    BulletCamHold* hold = rt->FindObjectOfType<BulletCamHold>();
    ASSERT_NE(hold, nullptr);
    const Transform& view = hold->transform();
    // An ordinary kill is held from less than 3 m away, as the photo test checks; with a blast the
    // view must start farther out than that.
    EXPECT_GT(distance(view.position(), chest), 3.0f) << "clear of the fireball";
    // Above 0.95 allows about 18 degrees, looser than at the start of the flight, since the view
    // stands to one side.
    EXPECT_GT(dot(view.forward(), (chest - view.position()).normalized()), 0.95f) << "looking at him";
}

TEST_F(Templates, TheFallCameraSeesTheBodyFallAfterTheHeldStrike) {
    // One who dies in place (the drawn fall) and one a corpse replaces (a loose, pushed body).
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0}), instance("NpcEnemyReplaced", "Other", {6, 0, 0})});
    // The names carry their slash because shootToTheFall takes a path and strips the slash itself
    // where it needs the bare name.
    for (const std::string n : {"/Target", "/Other"}) {
        SCOPED_TRACE(n);
        const Vec3 stood = at(n)->transform().position();
        Ref<BulletCamHold> hold;
        PersonFigure* figure = nullptr;
        // The helper's own ASSERTs end only the helper, and hold and figure may then be empty.
        // This wrapper stops the test before they are used.
        ASSERT_NO_FATAL_FAILURE(shootToTheFall(n, hold, figure));
        // Watches whether the figure still exists. It is checked once the hold has ended and
        // before the plain pointer is read again.
        Ref<PersonFigure> victim(figure);
        auto head = [&] { return figure->partObject(BodyPart::Head)->transform().position(); };
        // The fall camera's first frame: the person still stands where the bullet met him, and
        // the hit colliders with him.
        EXPECT_EQ(figure->stance(), Stance::Dead);
        // The angle is near 0 for someone standing and above 80 for someone lying, so under 10
        // means that the fall has hardly begun although he is already dead.
        EXPECT_LT(figure->pose().lie, 10.0f) << "the fall waited for the held strike";
        EXPECT_GT(head().y, 1.4f);
        EXPECT_LT(distance(Vec3{head().x, 0, head().z}, Vec3{stood.x, 0, stood.z}), 0.5f) << "not pushed away yet";
        // Only the one who dies in place still has hit zones in the scene. For the replaced one
        // the lookup finds nothing and the check is skipped.
        if (GameObject* collider = find(n + "/Head")) EXPECT_GT(collider->transform().position().y, 1.4f);
        ASSERT_TRUE(stepUntil([&] { return !hold; }, 5, "the hold to end"));
        ASSERT_TRUE(victim);
        EXPECT_GT(figure->pose().lie, 80.0f) << "lying by the end of the fall camera";
        EXPECT_LT(head().y, 0.6f);
        if (GameObject* collider = find(n + "/Head")) EXPECT_LT(collider->transform().position().y, 0.6f);
    }
}

TEST_F(Templates, TheFallCameraKeepsTheWholeBodyInViewUntilItLies) {
    // People facing every way from the shot: one falling back towards the fall camera's side
    // lies nearest it, one facing it falls away.
    struct Case {
        const char* tmpl;
        const char* name;
        float facing;  // degrees about up; the shot comes from the south
    } cases[] = {
        {"NpcEnemy", "North", 0},        {"NpcEnemy", "East", 90},          {"NpcEnemy", "South", 180},
        {"NpcEnemy", "West", 270},       {"NpcEnemyReplaced", "CorpseEast", 90},
        {"NpcEnemyReplaced", "CorpseWest", 270},
    };
    json npcs = json::array();
    // People stand 6 m apart, from -15 to 15. That is well over the 1.5 m within which a corpse is
    // matched to its place, so one victim's corpse cannot be taken for another's.
    float x = -15;
    for (const Case& c : cases) {
        json n = instance(c.tmpl, c.name, {x, 0, 0});
        n["rotation"] = {0, c.facing, 0};
        npcs.push_back(n);
        x += 6;
    }
    playLevel(npcs);
    const float aspect = rt->input().screenSize.x / rt->input().screenSize.y;
    // The extremities and the pelvis stand for the whole body: if these stay in the picture, what
    // lies between them does as well.
    const BodyPart ends[] = {BodyPart::Head, BodyPart::Pelvis, BodyPart::HandL, BodyPart::HandR, BodyPart::FootL,
                             BodyPart::FootR};
    for (const Case& c : cases) {
        const std::string n = std::string("/") + c.name;
        SCOPED_TRACE(n);
        Ref<BulletCamHold> hold;
        PersonFigure* figure = nullptr;
        ASSERT_NO_FATAL_FAILURE(shootToTheFall(n, hold, figure));
        Ref<PersonFigure> victim(figure);
        // Every frame of the fall: each end of the body inside the picture, clear of its edges
        // (a twentieth of the half-frame each side).
        float worst = 0;
        std::string where;
        int seen = 0;
        // The condition doubles as a probe: it measures the picture on every frame and returns
        // true only when the camera or the figure is gone. Both are checked first, since the code
        // after that uses them directly.
        stepUntil([&] {
            if (!hold || !victim) return true;
            const Transform& cam = hold->transform();
            // Half the picture's height at a distance of 1 m. With a field of view of 60 degrees
            // this is 0.577, so a hand 4 m ahead and 1.5 m above the centre is at 1.5 / (4 x
            // 0.577) = 0.65 of the half-frame. Sideways the same distance is divided by the aspect
            // as well.
            float tanY = std::tan(hold->GetComponent<Camera>()->fieldOfView * kDegToRad * 0.5f);
            for (BodyPart p : ends) {
                Vec3 d = figure->partObject(p)->transform().position() - cam.position();
                float z = dot(d, cam.forward());
                // A part beside or behind the camera has no place in the picture, and dividing by
                // its depth would give nonsense or infinity. The 9 is simply far above the limit
                // of 0.95, so such a frame fails.
                float off = z <= 0 ? 9 : std::max(std::abs(dot(d, cam.up())) / (z * tanY),
                                                  std::abs(dot(d, cam.right())) / (z * tanY * aspect));
                if (off > worst) {
                    worst = off;
                    where = "part " + std::to_string(static_cast<int>(p)) + " at frame " + std::to_string(seen);
                }
            }
            ++seen;
            return false;
        }, 5, "the hold to end");
        // Guards the next check: with no frames measured, worst would still be 0 and pass.
        EXPECT_GT(seen, 30);
        EXPECT_LT(worst, 0.95f) << "the farthest out, in half-frames: " << where;
    }
}

TEST_F(Templates, ARagdollGoesLooseOnlyOnceTheHeldStrikeEnds) {
    playLevel({instance("NpcEnemy", "Guard", {0, 0, 0})});
    CharacterDamage* cd = damageOf("Guard");
    // Starts the beat by hand, without a shot, so the test covers only the tie between the beat
    // and the ragdoll. The three frames below stay well inside its half second.
    ImpactRecord::of(*rt).startBeat(rt->time().time, 0.5f);
    cd->ragdollActive = true;
    frames(3);
    for (auto& b : cd->ragdollBodies()) EXPECT_TRUE(b->isKinematic) << "held with the picture";
    // Ends the beat early; the bodies must come loose on the very next frame, which shows that
    // they follow the record and not a timer of their own.
    ImpactRecord::of(*rt).endBeat();
    frames(1);
    for (auto& b : cd->ragdollBodies()) EXPECT_FALSE(b->isKinematic);
}

TEST_F(Templates, ALevelLeftInTheMiddleOfTheBeatStartsTheNextWithoutOne) {
    playLevel({instance("NpcEnemy", "Target", {0, 0, 0})});
    std::vector<LocationDamage*> parts;
    at("/Target")->GetComponentsInChildren(parts);
    for (auto* p : parts) p->armSpecialAttack();
    fireAt(at("/Target/Chest")->transform().position());
    Ref<CharacterDamage> npcDamage(damageOf("Target"));
    ASSERT_TRUE(stepUntil([&] { return !npcDamage || npcDamage->isDead(); }, 60, "the target to die"));
    frames(2);
    ASSERT_NE(ImpactRecord::find(*rt), nullptr);
    // Makes sure the scene is really left in mid-beat. Otherwise the checks after the load would
    // say nothing about carrying one over.
    ASSERT_TRUE(ImpactRecord::find(*rt)->beat().on);
    rt->LoadScene("S");
    frames(2);
    // Uses find, which can answer with null. The other accessor, of, hands back a reference and so
    // cannot show that there is no record.
    EXPECT_EQ(ImpactRecord::find(*rt), nullptr) << "no record carried over, none made on the way out";
    EXPECT_EQ(rt->FindObjectOfType<BulletCamHold>(), nullptr);
}

}  // namespace
}  // namespace scope::test
