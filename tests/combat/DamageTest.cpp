// Hit points by body part: the player's multiplier, other sources, turning on the attacker,
// the dead ignoring hits, backstabs, bullet time on kills and the head-shot effects.
#include "CombatFixture.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"
#include "platform/AudioMixer.h"

namespace scope::test {
namespace {

// Drives damage through a scene of NPCs and checks what each hit does to hit points, the score,
// the NPC's choice of target, bullet time and sound. A test builds its scene with playNpcs,
// adjusts fields on the live components, then calls ApplyDamage either on a body part, which
// brings that part's multiplier into play, or directly on the NPC's damage component. The last
// test fires the weapon itself instead. Scene paths such as "/Player" resolve only once the scene
// is playing, so playNpcs comes first. Results are read straight after the hit, with no frames
// stepped in between.
json playerRig() {
    return json::array(
        {{{"name", "Player"},
          {"tag", "Player"},
          {"position", {0, 0, -30}},
          {"components",
           {{{"type", "CapsuleCollider"}, {"fields", {{"height", 2.0}}}},
            {{"type", "PlayerWalker"}},
            {{"type", "PlayerController"}}}}},
         {{"name", "Weapons"},
          {"components", {{{"type", "PlayerWeapons"}}, {{"type", "WeaponController"}, {"fields", {{"cameraObject", "/Shooter"}}}}}}},
         shooter()});
}

// player() looks the object up afresh on each call and dereferences it unchecked, so it needs a
// scene started by playNpcs, whose rig supplies "/Player".
class Damage : public CombatFixture {
protected:
    // A scene of NPCs spread out along x, plus the player rig and the game manager.
    void playNpcs(std::vector<NpcSpec> npcs) {
        json objects = playerRig();
        objects.push_back(gameManager());
        for (auto& s : npcs) objects.push_back(npc(s));
        play(objects);
    }
    PlayerController* player() { return at("/Player")->GetComponent<PlayerController>(); }
};

TEST_F(Damage, MultiplierAppliesToThePlayerOnly) {
    // The two flags go straight into ApplyDamage, so each row is one kind of hit on an otherwise
    // identical NPC: 40 points on the head. Without the multiplier, 100 - 40 leaves 60 and the NPC
    // lives, so no reward is due.
    struct Case {
        const char* name;
        bool isPlayer, isExplosion;
        float expectHp;
        int expectCoins;
    } cases[] = {
        {"Sniped", true, false, 0, 50},     // 40 x 2.5 = 100: dead, reward paid
        {"Blasted", false, true, 60, 0},    // a kit explosion is not multiplied
        {"Struck", false, false, 60, 0},    // nor is any other non-player hit
    };
    std::vector<NpcSpec> specs;
    float x = 0;
    for (auto& c : cases) specs.push_back(NpcSpec(c.name, {x += 5, 0, 0}));
    playNpcs(specs);
    for (auto& c : cases) {
        // The score is shared by the whole scene. Without this reset the 50 paid for Sniped would
        // still be there when Blasted expects 0.
        store().SetInt(keys::TotalScore, 0);
        part(std::string("/") + c.name + "/Head")
            ->ApplyDamage(40, {0, 0, 1}, {0, 1.6f, -30}, attacker(), c.isPlayer, c.isExplosion);
        EXPECT_FLOAT_EQ(damageOf(c.name)->hitPoints, c.expectHp) << c.name;
        EXPECT_EQ(store().GetInt(keys::TotalScore), c.expectCoins) << c.name;
    }
}

TEST_F(Damage, TurnsOnTheAttackerBelowTheThreshold) {
    // Each row differs from At64, the one that turns, in a single condition: health, the
    // friendly-fire setting or the explosion flag. A failure therefore points at the condition
    // that broke.
    struct Case {
        const char* name;
        float hpBefore;
        bool ignoreFriendlyFire, isPlayer, isExplosion;
        bool turns;
    } cases[] = {
        {"At70", 70, false, true, false, false},   // 0.70 is not below 0.65
        {"At64", 64, false, true, false, true},
        {"Loyal", 64, true, true, false, false},   // ignores friendly fire
        {"Blast", 64, false, true, true, false},   // explosions never make it turn
    };
    std::vector<NpcSpec> specs;
    float x = 0;
    for (auto& c : cases)
        specs.push_back(NpcSpec(c.name, {x += 5, 0, 0}).controller({{"ignoreFriendlyFire", c.ignoreFriendlyFire}}));
    playNpcs(specs);
    for (auto& c : cases) {
        // Health is lowered on the running NPC, whose full health is 100, so 70 reads as 0.70. The
        // hit itself takes 1 point, leaving 69 or 63, so each case stays on its side of 65 whether
        // health is compared before or after the hit.
        damageOf(c.name)->hitPoints = c.hpBefore;
        part(std::string("/") + c.name + "/Chest")
            ->ApplyDamage(1, {0, 0, 1}, {0, 1.6f, -30}, attacker(), c.isPlayer, c.isExplosion);
        NpcController* ai = controllerOf(c.name);
        EXPECT_EQ(ai->damaged, c.turns) << c.name;
        EXPECT_EQ(ai->playerAttacked, c.turns) << c.name;
        if (c.turns) {
            EXPECT_EQ(ai->target.get(), at("/Player")) << c.name;
            // The rig's capsule is 2.0 high, and 2.0 x 0.25 = 0.5. Changing the height in
            // playerRig changes this expectation too.
            EXPECT_FLOAT_EQ(ai->targetEyeHeight, 0.5f) << "a quarter of the player's 2 m capsule";
        }
    }
}

TEST_F(Damage, AnotherFactionsShotMakesItTurnOnThatNpc) {
    playNpcs({NpcSpec("Guard"), NpcSpec("Rival", {5, 0, 0}).controller({{"faction", 2}, {"eyeHeight", 1.4}}),
              NpcSpec("Friend", {10, 0, 0})});
    // Half health is already under the 0.65 threshold, so the attacker's faction alone decides the
    // two hits that follow.
    damageOf("Guard")->hitPoints = 50;
    // The friendly hit has to come first: once the rival's hit has set damaged, the flag could no
    // longer show that this one was ignored.
    damageOf("Guard")->ApplyDamage(1, {1, 0, 0}, {10, 1.6f, 0}, &at("/Friend")->transform(), false, false, nullptr, 0);
    EXPECT_FALSE(controllerOf("Guard")->damaged) << "same faction: no fight";
    damageOf("Guard")->ApplyDamage(1, {1, 0, 0}, {5, 1.6f, 0}, &at("/Rival")->transform(), false, false, nullptr, 0);
    NpcController* guard = controllerOf("Guard");
    EXPECT_TRUE(guard->damaged);
    EXPECT_EQ(guard->target.get(), at("/Rival"));
    EXPECT_EQ(guard->targetController.get(), controllerOf("Rival"));
    // The eye height comes from the rival's own controller setting, 1.4, and not from a quarter of
    // a capsule as it does for the player.
    EXPECT_FLOAT_EQ(guard->targetEyeHeight, 1.4f);
    EXPECT_FALSE(guard->playerAttacked);
}

TEST_F(Damage, TheDeadIgnoreHitsAndPayNothing) {
    playNpcs({NpcSpec("Target").pays(75)});
    LocationDamage* head = part("/Target/Head");
    head->ApplyDamage(100, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false);
    // Asserted rather than expected, because everything below is about a dead NPC and would mean
    // nothing if it had survived.
    ASSERT_LE(damageOf("Target")->hitPoints, 0);
    EXPECT_EQ(store().GetInt(keys::TotalScore), 75);
    controllerOf("Target")->setEnabled(true);  // even with its controller back on
    // Cleared by hand so that a later true can only come from the hits below.
    controllerOf("Target")->damaged = false;
    head->ApplyDamage(100, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false);
    // The second hit skips the body part, so both ways in are tried on the dead NPC. If either
    // paid again, the score would move past 75.
    damageOf("Target")->ApplyDamage(100, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false, nullptr, 0);
    EXPECT_EQ(damageOf("Target")->hitPoints, 0);
    EXPECT_EQ(store().GetInt(keys::TotalScore), 75);
    EXPECT_FALSE(controllerOf("Target")->damaged) << "a dead NPC does not turn on anyone";
}

// An NPC that starts at 0 hit points has not been killed by anyone, so a hit must not count as a
// kill. The controller still being enabled is the sign used here, since dying switches it off.
TEST_F(Damage, NpcEnabledDeadFromTheStartIsNeverHurtOrPaid) {
    playNpcs({NpcSpec("Ghost").hp(0)});
    part("/Ghost/Chest")->ApplyDamage(100, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false);
    EXPECT_EQ(store().GetInt(keys::TotalScore), 0);
    EXPECT_TRUE(controllerOf("Ghost")->enabled()) << "no death sequence ran";
}

TEST_F(Damage, BackstabDealsThirtyTwoTimesTheHit) {
    playNpcs({NpcSpec("Victim").hp(200), NpcSpec("Facing", {5, 0, 0}).hp(200)});
    // A swing delay above zero is what makes the weapon count as melee; the backstab bonus depends
    // on it.
    at("/Weapons")->GetComponent<WeaponController>()->meleeSwingDelay = 0.5f;
    // Set directly instead of moving the player. No frame runs before the hits, so the AI's own
    // update has no chance to replace these values.
    controllerOf("Victim")->playerIsBehind = true;
    controllerOf("Facing")->playerIsBehind = false;
    damageOf("Victim")->ApplyDamage(10, {0, 0, 1}, {0, 1.6f, -1}, attacker(), true, false, nullptr, 0);
    damageOf("Facing")->ApplyDamage(10, {0, 0, 1}, {0, 1.6f, -1}, attacker(), true, false, nullptr, 0);
    // Hit points are not clamped at zero on this path, which lets the exact factor be read from
    // the result. With 100 or 200 points and a clamp, many factors would look alike.
    EXPECT_FLOAT_EQ(damageOf("Victim")->hitPoints, -120) << "200 - 32 x 10";
    EXPECT_TRUE(damageOf("Victim")->isDead());
    EXPECT_TRUE(player()->bulletTimeActive()) << "sloMoBackstab";
    EXPECT_FLOAT_EQ(damageOf("Facing")->hitPoints, 190);
}

// The counterpart of the backstab test: the same 10-point hit from behind, but with the swing
// delay left at its default, takes 10 and not 320.
TEST_F(Damage, BackstabNeedsAMeleeWeapon) {
    playNpcs({NpcSpec("Victim").hp(200)});
    controllerOf("Victim")->playerIsBehind = true;  // the rifle has no melee swing
    damageOf("Victim")->ApplyDamage(10, {0, 0, 1}, {0, 1.6f, -1}, attacker(), true, false, nullptr, 0);
    EXPECT_FLOAT_EQ(damageOf("Victim")->hitPoints, 190);
}

TEST_F(Damage, KillBulletTimeOnlyForThePlayersKills) {
    // A chance of 1.0 takes the luck out of the effect, so its absence after the blast can only be
    // due to who made the kill.
    playNpcs({NpcSpec("ByPlayer").damage({{"sloMoDeathChance", 1.0}}),
              NpcSpec("ByBlast", {5, 0, 0}).damage({{"sloMoDeathChance", 1.0}})});
    // The blast goes first because bullet time belongs to the one player: started by the other
    // kill, it would still be running and spoil the check that this one does not trigger it.
    damageOf("ByBlast")->ApplyDamage(500, {0, 0, 1}, {5, 0, -3}, attacker(), false, true, nullptr, 0);
    EXPECT_TRUE(damageOf("ByBlast")->isDead());
    EXPECT_FALSE(player()->bulletTimeActive());
    damageOf("ByPlayer")->ApplyDamage(500, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false, nullptr, 0);
    EXPECT_TRUE(player()->bulletTimeActive());
}

TEST_F(Damage, HeadShotEffectsForAKillWithinTheHeadShotRangeOnly) {
    // The first three rows keep the default range and the last two widen it to 100. Both limits
    // are exclusive: 14.9 passes and 15 fails, 80 passes and 100 fails.
    struct Case {
        const char* name;
        float distance;
        bool isExplosion;
        bool effects;
        float range = LocationDamage::kBulletCamDistance;
    } cases[] = {
        {"Close", 14.9f, false, true},
        {"Far", 15.0f, false, false},        // 15 is not less than 15
        {"CloseBlast", 5.0f, true, false},   // the player's blast: no head shot
        {"FromTheRoof", 80.0f, false, true, 100.0f},  // a sniper NPC's longer range
        {"PastTheRoof", 100.0f, false, false, 100.0f},
    };
    std::vector<NpcSpec> specs;
    float x = 0;
    for (auto& c : cases) {
        specs.push_back(NpcSpec(c.name, {x += 5, 0, 0})
                            .withParts({{"Head", {0, 1.7f, 0}, "Head", 3.0f, true, "headshot"},
                                        {"Chest", {0, 1.2f, 0}, "Body", 1.0f, true}}));
    }
    playNpcs(specs);
    for (auto& c : cases) {
        // The check below looks at the newest sound, so one left from the previous case could pass
        // for this one's.
        rt->audio().history.clear();
        LocationDamage* head = part(std::string("/") + c.name + "/Head");
        head->headShotRange = c.range;
        // Placing the origin straight back along z from the head makes the distance to it exactly
        // the case's value, whatever height the head is at.
        Vec3 at = head->transform().position() - Vec3{0, 0, c.distance};
        head->ApplyDamage(50, {0, 0, 1}, at, attacker(), true, c.isExplosion);
        // Every case must kill, 50 x 3 = 150 against 100 points, so that range and explosion alone
        // explain a missing effect.
        EXPECT_TRUE(damageOf(c.name)->isDead()) << c.name;
        bool played = !rt->audio().history.empty() && rt->audio().history.back() == "headshot";
        EXPECT_EQ(played, c.effects) << c.name;
        EXPECT_EQ(head->headShotPlayed(), c.effects) << c.name;
    }
    // The log line does not depend on range or explosion: all five cases write it, though two play
    // the sound.
    EXPECT_EQ(countLogged("Head Shot Done!"), 5) << "logged for every player hit on a head with its sound";
}

TEST_F(Damage, BodyPartWithoutItsNpcLogsAndIgnoresTheHit) {
    playNpcs({NpcSpec("Broken")});
    // Only the chest loses its link. The NPC's damage component stays intact, so its untouched 100
    // points show that the hit stopped at the body part.
    part("/Broken/Chest")->AIComponent = nullptr;
    part("/Broken/Chest")->ApplyDamage(500, {0, 0, 1}, {0, 1.6f, -30}, attacker(), true, false);
    EXPECT_FLOAT_EQ(damageOf("Broken")->hitPoints, 100);
    EXPECT_TRUE(loggedLine("<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI "
                       "script component, please set reference in inspector."));
}

TEST_F(Damage, TheWeaponsShotReachesTheBodyPartItHits) {
    playNpcs({NpcSpec("Target")});
    // The shooter looks along +z at the target's chest height.
    at("/Shooter")->transform().setPosition({0, 1.2f, -30});
    auto* weapon = at("/Weapons")->GetComponent<WeaponController>();
    weapon->damage = 30;
    // Health is read right after this call, so the shot must find its target and deal the damage
    // within Fire. 100 - 30 x 1 = 70.
    weapon->Fire();
    EXPECT_FLOAT_EQ(damageOf("Target")->hitPoints, 70) << "chest multiplier 1";
}

}  // namespace
}  // namespace scope::test
