// Death and the kill report: the in-place (ragdoll) death reports at once to mission control,
// story mode counts kills and runs the second villain's cutscene, and the replacement death
// swaps in a corpse and pushes it along the last hit.
#include <cmath>

#include "CombatFixture.h"
#include "combat/Manager.h"
#include "kit/BodyRemover.h"
#include "mission/level_manager.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/media/Animator.h"

namespace scope::test {
namespace {

// Kills NPCs in small scenes and reads what follows from the log, the stored score, the
// LevelManager's counters and the scene itself. The fixture's helpers reach mission control and
// deal a deadly head hit, and two derived fixtures reuse them: one adds cutscene objects for story
// mode, the other an NPC that a corpse replaces. The mode is an integer in the store, written
// either in the callback passed to play, so that the level starts with it, or after play, when
// only the kill should see it. Delayed effects need frames or game time stepped before they are
// checked.
class KillReport : public CombatFixture {
protected:
    LevelManager* level() { return at("/GameManager")->GetComponent<LevelManager>(); }
    void killWithHead(const std::string& npcName) {
        part("/" + npcName + "/Head")->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, -30}, nullptr, true, false);
    }
};

// Level mode: "Boss" x2 in the catalogue; the statement popup is skipped (it freezes time).
json levelModeManager() {
    json gm = CombatFixture::gameManager({{"no", false}});
    // Two components of the manager matter here: index 1 takes the catalogue of levels, while
    // index 0, patched in StoryKill, is the one with the cutscene fields. The assignment replaces
    // all fields of component 1, so anything the fixture had put there is gone. The level manager
    // copies the amount 2 into its Amount list, which the test below checks before it kills
    // anyone.
    gm["components"][1]["fields"] = {
        {"levels", {{{"statement", "Take out the two bosses"}, {"objectives", {{{"target", "Boss"}, {"amount", 2}}}}}}}};
    return gm;
}

TEST_F(KillReport, RagdollKillInLevelModeReportsOnceWithItsName) {
    // Both NPCs have the same name, so a path cannot tell them apart. The test picks them by root
    // index instead: 0 is the manager, 1 the Boss who dies, 2 the survivor 5 m to the side. Adding
    // an object before them shifts those indices.
    json objects = {levelModeManager(), npc(NpcSpec("Boss")), npc(NpcSpec("Boss", {5, 0, 0}))};
    // The mode has to be stored before the level starts, otherwise no objective is set up and
    // Amount does not hold the expected single entry of 2.
    play(objects, json::object(), [&] { store().SetInt(keys::LevelMode, 1); });
    ASSERT_EQ(level()->Amount->size(), 1u);
    ASSERT_EQ((*level()->Amount)[0], 2);
    store().SetInt(keys::TotalScore, 0);

    GameObject* first = rt->roots()[1];
    ASSERT_EQ(first->name, "Boss");
    // Three deadly hits reach the same NPC, two through a hit zone and one straight into
    // CharacterDamage. Only the first may count: were the others reported too, Amount would fall
    // below 1 and the score would pass 150.
    first->GetComponentInChildren<LocationDamage>()->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, -30}, nullptr, true, false);
    first->GetComponentInChildren<LocationDamage>()->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, -30}, nullptr, true, false);
    first->GetComponent<CharacterDamage>()->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, -30}, nullptr, true, false, nullptr, 0);

    EXPECT_EQ(countLogged("Level ApplyDamage"), 1);
    EXPECT_EQ((*level()->Amount)[0], 1) << "counted once against the Boss objective";
    EXPECT_EQ(store().GetInt(keys::TotalScore), 150) << "the NPC's 50 and mission control's 100, once";

    // The in-place death: frozen in its death animation, still in the scene.
    auto* ai = first->GetComponent<NpcController>();
    EXPECT_FALSE(ai->enabled());
    // AnimState is compared only where the NPC has an animator; without one the fallback 4 makes
    // the check hold.
    EXPECT_EQ(ai->animator ? ai->animator->GetInteger("AnimState") : 4, 4);
    // A replaced NPC is gone after one frame, so three frames leave time for a wrongly scheduled
    // removal to take effect.
    frames(3);
    EXPECT_NE(find("/Boss"), nullptr);

    // One Boss left: mission control put the survivor into the special attack.
    GameObject* second = rt->roots()[2];
    std::vector<LocationDamage*> parts;
    second->GetComponentsInChildren(parts);
    ASSERT_EQ(parts.size(), 3u);
    for (auto* p : parts) {
        EXPECT_TRUE(p->specialAttack);
        EXPECT_EQ(p->bodyPart, LocationDamage::BodyPart::Head);
        EXPECT_FLOAT_EQ(p->damageMultiplier, 100);
        EXPECT_FLOAT_EQ(p->sloMoKillChance, 1);
    }
    // The vector is not cleared first and the call appends to it: entries 0 to 2 are still the
    // survivor's zones, and entry 3 is the first zone of the dead Boss.
    first->GetComponentsInChildren(parts);
    EXPECT_FALSE(parts[3]->specialAttack) << "the dead are left alone";
}

TEST_F(KillReport, NoModeStoredPaysButReportsNothing) {
    // No mode is written, so the NPC's own 50 is paid but mission control's 100 is not, against
    // 150 in level mode.
    play({gameManager(), npc(NpcSpec("Tutor"))});
    killWithHead("Tutor");
    EXPECT_EQ(store().GetInt(keys::TotalScore), 50);
    EXPECT_FALSE(loggedLine("Level ApplyDamage"));
    EXPECT_FALSE(loggedLine("Story ApplyDamage"));
}

TEST_F(KillReport, LevelModeKillWithoutAManagerIsAClearSceneError) {
    play({gameManager(), npc(NpcSpec("Target"))});
    store().SetInt(keys::LevelMode, 1);
    // The link is cut only after play, so the scene starts normally and the kill is the first to
    // find it missing. The mode's log line must still appear beside the error, which shows that
    // the report was attempted and not skipped.
    at("/Target")->GetComponent<Manager>()->gameManager = nullptr;
    killWithHead("Target");
    EXPECT_TRUE(loggedLine("Level ApplyDamage"));
    EXPECT_TRUE(loggedLine("CharacterDamage: the kill of Target cannot be reported: it needs a Manager whose "
                       "gameManager carries a LevelManager"));
}

class StoryKill : public KillReport {
protected:
    void SetUp() override {
        // The manager has to stay first, because the cutscene fields are patched into objects[0]
        // below. The Henchman stands 5 m aside and serves as the second kill.
        json objects = {gameManager(), npc(NpcSpec("Villain")), npc(NpcSpec("Henchman", {5, 0, 0}))};
        json cutscenes = json::array();
        // Nine entries are the least the cutscene needs, since it switches on the one at index 8.
        // All start inactive, so cutsceneOn() can only become true through the routine.
        for (int i = 0; i < 9; ++i) {
            objects.push_back({{"name", "Cut" + std::to_string(i)}, {"active", false}});
            cutscenes.push_back("/Cut" + std::to_string(i));
        }
        objects.push_back({{"name", "SecondVillain"}, {"active", false}});
        objects[0]["components"][0]["fields"]["StoryModeCutScene"] = cutscenes;
        objects[0]["components"][0]["fields"]["secBadBoy"] = "/SecondVillain";
        play(objects);
        // Story mode from here on; the level itself was started without a mode.
        store().SetInt(keys::StoryMode, 1);
    }
    bool cutsceneOn() { return at("/Cut8")->activeSelf(); }
};

TEST_F(StoryKill, FirstKillOfStoryLevelFourPlaysTheCutsceneFromThreeToSevenAndAHalfSeconds) {
    level()->storylevel = 4;
    killWithHead("Villain");
    EXPECT_TRUE(loggedLine("Story ApplyDamage"));
    EXPECT_TRUE(loggedLine("kill 1"));
    EXPECT_EQ(level()->killcounter, 1);
    EXPECT_TRUE(level()->Guitrue);
    // The checks sit 0.1 s either side of each edge, counted from the kill: 2.9 and 3.1 around the
    // start at 3, then 7.4 and 7.6 around the end at 7.5. A change of either delay by more than
    // that fails here.
    gameSeconds(2.9);
    EXPECT_FALSE(cutsceneOn());
    gameSeconds(0.2);
    EXPECT_TRUE(cutsceneOn());
    gameSeconds(4.3);  // 7.4 s
    EXPECT_TRUE(cutsceneOn());
    EXPECT_FALSE(at("/SecondVillain")->activeSelf());
    gameSeconds(0.2);  // 7.6 s
    EXPECT_FALSE(cutsceneOn());
    EXPECT_TRUE(at("/SecondVillain")->activeSelf());

    // The second kill there only counts and leaves the scope.
    at("/SecondVillain")->SetActive(false);
    // The second villain was switched off just above, so a second run of the routine would show by
    // switching him on again.
    killWithHead("Henchman");
    // The count is read after a frame, which gives mission control its update to notice that the
    // level is complete and set the counter back to 0.
    frames(1);
    EXPECT_EQ(level()->killcounter, 0) << "two kills complete story level 4: mission control reset the count";
    // Eight seconds go past the 7.5 at which a routine started by this kill would have finished.
    gameSeconds(8);
    EXPECT_FALSE(at("/SecondVillain")->activeSelf()) << "no second cutscene";
}

TEST_F(StoryKill, TooFewCutsceneObjectsAreReportedAndTheVillainStillComes) {
    level()->storylevel = 4;
    // Eight entries leave index 8 out of range. The routine must report the size and skip the
    // picture, yet still run to its end and bring on the second villain.
    level()->StoryModeCutScene.resize(8);
    killWithHead("Villain");
    gameSeconds(8);
    EXPECT_TRUE(loggedLine("CharacterDamage: StoryModeCutScene needs at least 9 entries for the second villain's "
                       "cutscene, the scene has 8"));
    EXPECT_FALSE(cutsceneOn());
    EXPECT_TRUE(at("/SecondVillain")->activeSelf());
}

TEST_F(StoryKill, OtherStoryLevelsOnlyCount) {
    level()->storylevel = 0;  // needs two kills: the first one closes nothing
    killWithHead("Villain");
    EXPECT_EQ(level()->killcounter, 1);
    EXPECT_FALSE(level()->Guitrue);
    // Long enough for the whole 7.5 s routine, so an inactive villain afterwards means that it
    // never started.
    gameSeconds(8);
    EXPECT_FALSE(cutsceneOn());
    EXPECT_FALSE(at("/SecondVillain")->activeSelf());
}

TEST_F(StoryKill, ReplacementKillCountsButStartsNoRoutine) {
    level()->storylevel = 4;
    // Loads a second scene over the one from SetUp, this time with a Villain whom a corpse
    // replaces. It has no cutscene objects, so the test looks for the routine by its traces at the
    // kill: Guitrue and the line "kill 1".
    play({gameManager(), npc(NpcSpec("Villain").replaced())});
    store().SetInt(keys::StoryMode, 1);
    // The scene was loaded anew and level() now finds another LevelManager, so the story level set
    // before play no longer applies and is set again.
    level()->storylevel = 4;
    killWithHead("Villain");
    // A replacement death reports under "Die" where the in-place death logs "ApplyDamage". Both
    // raise killcounter, but only the in-place one starts the cutscene.
    EXPECT_TRUE(loggedLine("Story Die"));
    EXPECT_EQ(level()->killcounter, 1);
    EXPECT_FALSE(level()->Guitrue);
    EXPECT_FALSE(loggedLine("kill 1"));
}

// ---- the replacement death ---------------------------------------------------------------

class Replacement : public KillReport {
protected:
    // Also called by hand in CorpsePushBranches, once per case, so it must build a complete fresh
    // scene every time and keep nothing from the last one.
    void SetUp() override {
        play({gameManager(), npc(NpcSpec("Target").replaced().damage({{"removeBody", true}, {"bodyStayTime", 4.0}}))});
    }
    GameObject* corpse() { return rt->FindPath("/Corpse"); }
    // Goes through corpse() without a null check, so use it only after a death has been confirmed
    // to leave a corpse.
    Rigidbody* bone(const char* name) { return corpse()->transform().Find(name)->gameObject().GetComponent<Rigidbody>(); }
};

TEST_F(Replacement, SwapsInTheCorpseInTheNpcsPoseAndRemovesTheNpc) {
    GameObject* npcObject = at("/Target");
    // The body is turned and the head shifted, so the corpse's head lands in the right place only
    // if both the root's rotation and the bone's own offset are carried over.
    npcObject->transform().setRotation(Quat::euler(0, 30, 0));
    at("/Target/Head")->transform().localPosition = {0.1f, 1.65f, 0.05f};  // a pose of its own
    damageOf("Target")->ApplyDamage(500, {1, 0, 0}, {-30, 1.2f, 0}, nullptr, true, false, nullptr, 0);
    ASSERT_NE(corpse(), nullptr);
    Transform& head = corpse()->transform().Find("Head")->gameObject().transform();
    // The NPC is removed at the end of the frame and can still be read here. Stepping a frame
    // before this line would leave nothing to compare with.
    Vec3 want = at("/Target/Head")->transform().position();
    EXPECT_NEAR(head.position().x, want.x, 1e-4);
    EXPECT_NEAR(head.position().y, want.y, 1e-4);
    EXPECT_NEAR(head.position().z, want.z, 1e-4);
    auto* remover = corpse()->GetComponent<BodyRemover>();
    EXPECT_TRUE(remover->enabled());
    EXPECT_FLOAT_EQ(remover->stayTime, 4);
    frames(1);
    EXPECT_EQ(find("/Target"), nullptr) << "the living NPC is gone at the end of the frame";
    gameSeconds(4.1);
    EXPECT_EQ(corpse(), nullptr) << "the corpse's remover took it after bodyStayTime";
}

TEST_F(Replacement, CorpsePushBranches) {
    struct Case {
        const char* label;
        Vec3 from, dir;
        bool explosion;
        enum { HitBodyOnly, ChestOnly, EveryBone } expect;
    } cases[] = {
        // The cast hits a corpse bone and the direction has an x part: that bone, 10 x dir.
        {"shot, cast hits", {-18, 1.2f, -24}, {0.6f, 0, 0.8f}, false, Case::HitBodyOnly},
        {"blast, cast hits", {-18, 1.2f, -24}, {0.6f, 0, 0.8f}, true, Case::HitBodyOnly},
        // Straight along z: the cast's branch is never taken; the chest is pushed away.
        {"shot, x is 0", {0, 1.2f, -30}, {0, 0, 1}, false, Case::ChestOnly},
        // A blast whose cast misses throws every bone up and away.
        {"blast, cast misses", {10, 0.5f, 0}, {1, 0, 0}, true, Case::EveryBone},
    };
    for (const Case& c : cases) {
        // Every case needs a living NPC and a corpse at rest; without a new scene the bones would
        // still carry the speed of the case before.
        SetUp();
        // Exactly one of the two flags is set: a shot passes true and false, a blast false and
        // true.
        damageOf("Target")->ApplyDamage(500, c.dir, c.from, nullptr, !c.explosion, c.explosion, nullptr, 0);
        ASSERT_NE(corpse(), nullptr) << c.label;
        const float mass = 2;
        Vec3 chest = bone("Chest")->velocity(), head = bone("Head")->velocity(), legs = bone("Legs")->velocity();
        switch (c.expect) {
            case Case::HitBodyOnly: {
                // The impulse is 10 along the shot and the bone weighs 2, so {0.6, 0, 0.8} gives a
                // speed of {3, 0, 4}. The chest is the bone hit: 30 m along that direction from
                // {-18, 1.2, -24} lies {0, 1.2, 0}. Head and legs must stay at rest.
                Vec3 want = c.dir * (10 / mass);
                EXPECT_NEAR(chest.x, want.x, 1e-3) << c.label;
                EXPECT_NEAR(chest.z, want.z, 1e-3) << c.label;
                EXPECT_EQ(head, Vec3{}) << c.label;
                EXPECT_EQ(legs, Vec3{}) << c.label;
                break;
            }
            case Case::ChestOnly: {
                // Here the push runs from the shot's origin towards the corpse's root at the world
                // origin, not along dir. From {0, 1.2, -30} that is slightly downwards: y is about
                // -0.2 and z about 5.0, which is why y is checked as well.
                Vec3 want = (Vec3{} - c.from).normalized() * (10 / mass);
                EXPECT_NEAR(chest.y, want.y, 1e-3) << c.label;
                EXPECT_NEAR(chest.z, want.z, 1e-3) << c.label;
                EXPECT_EQ(head, Vec3{}) << c.label;
                EXPECT_EQ(legs, Vec3{}) << c.label;
                break;
            }
            case Case::EveryBone: {
                // The blast's centre is lowered by 2.5 before the direction is taken, which tilts
                // the throw upwards: {10, 0.5, 0} becomes {10, -2, 0}, and away is about {-0.98,
                // 0.2, 0}. The impulse may lie anywhere from 4.5 to 7.5, so with mass 2 the speed
                // is checked as a range, 2.25 to 3.75.
                Vec3 away = (Vec3{} - (c.from - Vec3{0, 2.5f, 0})).normalized();
                for (Vec3 v : {chest, head, legs}) {
                    float speed = v.length();
                    EXPECT_GE(speed, 4.5f / mass - 1e-3) << c.label;
                    EXPECT_LE(speed, 7.5f / mass + 1e-3) << c.label;
                    EXPECT_NEAR(dot(v.normalized(), away), 1, 1e-3) << c.label;
                }
                break;
            }
        }
    }
}

TEST_F(Replacement, WithoutACorpseTemplateTheNpcStaysUnreported) {
    // Replaces the scene from SetUp with one whose NPC has no corpse to swap in. He must count as
    // dead, yet be neither removed nor reported.
    play({gameManager(), npc(NpcSpec("Target").replaced().damage({{"deadReplacement", nullptr}}))});
    store().SetInt(keys::LevelMode, 1);
    killWithHead("Target");
    EXPECT_TRUE(damageOf("Target")->isDead());
    frames(2);
    EXPECT_NE(find("/Target"), nullptr);
    EXPECT_FALSE(loggedLine("Level Die"));
}

}  // namespace
}  // namespace scope::test
