// Level triggers: the finish zone and its delayed failure, the trap, the body switches, the
// group activators and the trigger that arms another.
#include <gtest/gtest.h>

#include "kit/NpcController.h"
#include "platform/colliders/BoxCollider.h"
#include "world/LevelFail.h"
#include "world/LevelTwelve.h"
#include "world/switchBodies.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

// A character or vehicle whose root carries the tag `rootTag` and a Manager naming the game
// manager, with `parts` solid parts tagged `partTag`.
json body(const std::string& name, const std::string& rootTag, const std::string& partTag, int parts, Vec3 at) {
    // The root itself gets no collider, so a zone can meet this body only through its parts.
    // Moving the root with place carries them along.
    json kids = json::array();
    for (int i = 0; i < parts; ++i) {
        // Parts are stacked 0.5 m apart with boxes of 0.3 m, so neighbours keep a gap of 0.2 m.
        // Each has its own collider and kinematic body and so makes its own contact: three parts
        // give three entries.
        json part = object("Part" + std::to_string(i), {0, 0.5f * i, 0}, movingBox(0.3f));
        part["tag"] = partTag;
        kids.push_back(part);
    }
    json o = object(name, at, json::array({component("Manager", {{"gameManager", "/GameManager"}})}), kids);
    o["tag"] = rootTag;
    return o;
}

// `failures` is the expected value of the skip counter after the body arrives. Zero also means
// that the touch panel must still be on.
struct FinishCase {
    std::string label;
    std::string rootTag, partTag;
    int parts;
    int failures;
    friend void PrintTo(const FinishCase& c, std::ostream* os) {
        *os << c.label << ": root " << c.rootTag << ", " << c.parts << " parts " << c.partTag;
    }
};

class FinishZone : public WorldFixture, public ::testing::WithParamInterface<FinishCase> {};

// The body starts 20 m from the centre of a zone that reaches 2 m to each side, so moving the root
// there is what causes the entries. Three parts must count as three failures, not as one arrival.
TEST_P(FinishZone, FailsOncePerColliderOfACharacterOrShip) {
    const FinishCase& c = GetParam();
    // No level-mode key is stored here, so the failures of one case can add up in the counter.
    // "/Cfpp" has to be in the scene because failureStarted reads its active state.
    play(json::array({gameManager(), object("Cfpp", {}),
                      object("Finish", {0, 0, 20}, json::array({triggerBox(4), component("LevelFail")})),
                      body("Arrival", c.rootTag, c.partTag, c.parts, {0, 0, 0})}));
    place("/Arrival", {0, 0, 20});
    seconds(1.2);  // each failure sequence reaches its popup after 1 s
    EXPECT_EQ(LevelManager::SkipCounter, c.failures);
    EXPECT_EQ(failureStarted(), c.failures > 0);
}

// The cases separate the root's tag from the tags of the parts. An untagged part under a "Ship"
// root counts, while two "Flesh" parts under an untagged root do not, so the root's tag decides.
// "Player" is a tagged root that must not fail the level.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishZone,
    ::testing::Values(FinishCase{"CharacterWithThreeParts", "Flesh", "Flesh", 3, 3},
                      FinishCase{"Ship", "Ship", "Untagged", 1, 1},
                      FinishCase{"FleshPartsUnderUntaggedRoot", "Untagged", "Flesh", 2, 0},
                      FinishCase{"Player", "Player", "Player", 1, 0}),
    [](const auto& info) { return info.param.label; });

// Loner has the accepted "Flesh" tag but no Manager component, so the zone reacts to it and then
// finds no game manager. The expected outcome is a log line that names the object.
TEST_F(WorldFixture, FinishZoneWithoutManagerSaysSo) {
    json loner = object("Loner", {}, movingBox());
    loner["tag"] = "Flesh";
    play(json::array({object("Finish", {0, 0, 20}, json::array({triggerBox(4), component("LevelFail")})), loner}));
    place("/Loner", {0, 0, 20});
    frames(3);
    EXPECT_TRUE(logged("\"Loner\" names no game manager with a LevelManager"));
}

class DelayedFail : public WorldFixture, public ::testing::WithParamInterface<bool> {};

// FailGameOver is called directly, so no contact is involved. The checks at 0.45 s and 0.55 s
// bracket the half second, and both are measured from t0, so stepping error does not add up
// between them.
TEST_P(DelayedFail, FailGameOverWaitsHalfASecond) {
    const bool withGm = GetParam();
    play(json::array({gameManager(), object("Cfpp", {}),
                      object("Fail", {}, json::array({component("LevelFail", {{"gm", withGm ? json("/GameManager") : json()}})}))}));
    comp<LevelFail>("/Fail")->FailGameOver();
    const double t0 = now();
    gameSecondsSince(t0, 0.45);
    EXPECT_FALSE(failureStarted());
    gameSecondsSince(t0, 0.55);
    // With a null `gm` the delay runs out without a failure sequence, and the panel stays on.
    EXPECT_EQ(failureStarted(), withGm);
}

INSTANTIATE_TEST_SUITE_P(Gm, DelayedFail, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithGm" : "WithoutGm"); });

// ---- trap -----------------------------------------------------------------------------------------

class Trap : public WorldFixture {
protected:
    // The ambush starts inactive and the bait active, so both effects of the trap show as a
    // change. The player and the crate start outside the zone, which spans z 18 to 22. This scene
    // has no "/Cfpp", so failureStarted cannot be used in these tests.
    void SetUp() override {
        WorldFixture::SetUp();
        json player = object("Player", {0, 0, 0}, movingBox());
        player["tag"] = "Player";
        json crate = object("Crate", {5, 0, 0}, movingBox());
        json ambush = object("Ambush", {});
        ambush["active"] = false;
        play(json::array({player, crate, ambush, object("Bait", {}),
                          object("Trap", {0, 0, 20},
                                 json::array({triggerBox(4), component("TrapToAttack", {{"lvlObjects", {"/Ambush"}},
                                                                                       {"TrapObjects", {"/Bait"}}})}))}));
    }
};

TEST_F(Trap, PlayerSpringsItLevelObjectsFirstTrapObjectsHalfASecondLater) {
    // The untagged crate goes in first and must leave the ambush inactive. It stays inside, so the
    // player's entry is also tested with another body already in the volume.
    place("/Crate", {0, 0, 20});
    frames(3);
    EXPECT_FALSE(at("/Ambush")->activeSelf());

    place("/Player", {0, 0, 20});
    // A negative value means not sprung yet. The contact may take a few frames to be reported, so
    // the delay is timed from the frame in which the ambush is first seen active, not from the
    // move.
    double sprung = -1;
    for (int i = 0; i < 5 && sprung < 0; ++i) {
        frames(1);
        if (at("/Ambush")->activeSelf()) sprung = now();
    }
    // The timing below needs a real start time, so the test stops here if the trap did not spring
    // within five frames.
    ASSERT_GE(sprung, 0);
    EXPECT_TRUE(at("/Bait")->activeSelf());
    gameSecondsSince(sprung, 0.45);
    EXPECT_TRUE(at("/Bait")->activeSelf());
    gameSecondsSince(sprung, 0.55);
    EXPECT_FALSE(at("/Bait")->activeSelf());
}

TEST_F(Trap, EveryPlayerEntrySpringsItAgain) {
    place("/Player", {0, 0, 20});
    // One second is longer than the half-second delay, so the first run has finished before its
    // effects are undone by hand. A late switch-off would otherwise mix with the second run.
    seconds(1);
    at("/Ambush")->SetActive(false);
    at("/Bait")->SetActive(true);
    place("/Player", {0, 0, 0});
    // Physics must see the player outside before it returns. Without frames between the two moves
    // there would be no exit, and so no second entry to report.
    frames(3);
    place("/Player", {0, 0, 20});
    seconds(1);
    EXPECT_TRUE(at("/Ambush")->activeSelf());
    EXPECT_FALSE(at("/Bait")->activeSelf());
}

// ---- body switches --------------------------------------------------------------------------------

struct FemaleCase {
    // `setFemale` decides whether the switch refers to the woman, and `withController` whether she
    // has an NpcController. She is in the scene in every case, so "NoFemale" shows that a woman
    // who is not referred to is left alone.
    std::string label;
    bool setFemale;
    bool withController;
    friend void PrintTo(const FemaleCase& c, std::ostream* os) { *os << c.label; }
};

class BodySwitch : public WorldFixture, public ::testing::WithParamInterface<FemaleCase> {};

TEST_P(BodySwitch, SwapsObjectsThenSendsTheFemaleRunning) {
    const FemaleCase& c = GetParam();
    // Patrol walking starts false, so finding it true later proves that the switch set it.
    json womanComps = c.withController ? json::array({component("NpcController", {{"walkOnPatrol", false}})}) : json::array();
    json off = object("Standing", {});
    json on = object("Lying", {});
    on["active"] = false;
    json both = object("Both", {});
    // "/Both" is in both lists to expose the order: off then on leaves it active, while on then
    // off would leave it inactive.
    json fields = {{"toOff", {"/Standing", "/Both"}}, {"toOn", {"/Lying", "/Both"}}};
    if (c.setFemale) fields["female"] = "/Woman";
    play(json::array({off, on, both, object("Woman", {}, womanComps),
                      object("Switch", {}, json::array({component("switchBodies", fields)}))}));
    // No frame is stepped after this call, so the swap and the new speeds must be in place when it
    // returns.
    comp<switchBodies>("/Switch")->SWITCH();
    EXPECT_FALSE(at("/Standing")->activeSelf());
    EXPECT_TRUE(at("/Lying")->activeSelf());
    EXPECT_TRUE(at("/Both")->activeSelf());  // off first, then on
    // Without a controller the case ends here: it has shown that the swap completes although there
    // is nothing to retune.
    if (!c.withController) return;
    auto* npc = comp<NpcController>("/Woman");
    const bool retuned = c.setFemale;
    // All five values must match when the woman was assigned. In "NoFemale" the whole condition
    // must be false, and patrol walking staying false is enough for that.
    EXPECT_EQ(npc->runSpeed == 10 && npc->runAnimSpeed == 0.9f && npc->walkSpeed == 10 && npc->walkAnimSpeed == 1 &&
                  npc->walkOnPatrol,
              retuned);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodySwitch,
                         ::testing::Values(FemaleCase{"FemaleWithController", true, true},
                                           FemaleCase{"FemaleWithoutController", true, false},
                                           FemaleCase{"NoFemale", false, true}),
                         [](const auto& info) { return info.param.label; });

TEST_F(WorldFixture, GroupActivatorsSwitchTheirOwnGroupOn) {
    json objects = json::array();
    // All three start inactive, so B1 still being off after the first call shows that the groups
    // are independent.
    for (const char* n : {"A1", "A2", "B1"}) {
        json o = object(n, {});
        o["active"] = false;
        objects.push_back(o);
    }
    objects.push_back(object("Groups", {}, json::array({component("LevelTwelve", {{"firstgroup", {"/A1", "/A2"}},
                                                                                 {"Secondgroup", {"/B1"}}})})));
    play(objects);
    comp<LevelTwelve>("/Groups")->OnFirstGroup();
    EXPECT_TRUE(at("/A1")->activeSelf());
    EXPECT_TRUE(at("/A2")->activeSelf());
    EXPECT_FALSE(at("/B1")->activeSelf());
    comp<LevelTwelve>("/Groups")->OnSecondGroup();
    EXPECT_TRUE(at("/B1")->activeSelf());
}

TEST_F(WorldFixture, AnyEntryArmsTheOtherTrigger) {
    json edge = object("Edge", {0, 0, 40}, json::array({component("BoxCollider", {{"isTrigger", true}})}));
    // The enabled flag sits beside "type" and "fields" in the component's JSON, not among its
    // fields, so it is added after component() has built the entry.
    edge["components"][0]["enabled"] = false;
    play(json::array({edge, object("Crate", {}, movingBox()),
                      object("Arm", {0, 0, 20}, json::array({triggerBox(4), component("EdgeClimbTriggerActivate",
                                                                                     {{"triggerToActivate", "/Edge:BoxCollider"}})}))}));
    EXPECT_FALSE(comp<BoxCollider>("/Edge")->enabled());
    // The crate has no tag set, so the arming trigger cannot depend on one. The crate stops 20 m
    // short of Edge, and the collider there is enabled through the reference alone.
    place("/Crate", {0, 0, 20});
    frames(3);
    EXPECT_TRUE(comp<BoxCollider>("/Edge")->enabled());
}

}  // namespace
}  // namespace scope::test
