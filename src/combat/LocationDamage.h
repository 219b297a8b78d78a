#pragma once
// One body part of an NPC (a child collider with a rigid body). It scales the player's damage
// by the part's multiplier, plays the head-shot effects of a killing shot, and while mission
// control's special attack is on it holds a far shot back and flies the bullet camera to it
// instead; the bullet applies the held shot through KillSHOT when it arrives.
#include "mission/CombatParts.h"
#include "platform/Runtime.h"

namespace scope {

class NpcController;
class CharacterDamage;
class Rigidbody;

class LocationDamage : public Behaviour, public SpecialAttackPart {
    SCOPE_COMPONENT(LocationDamage, Behaviour)
public:
    enum class BodyPart { Body = 0, Head = 1, Leg = 2, Neck = 3 };

    // A special-attack hit from farther than this (metres) launches the bullet camera, and a
    // killing shot from nearer than this plays the head-shot effects.
    static constexpr float kBulletCamDistance = 15.0f;
    static constexpr double kHeadShotDuck = 2.0;  // real seconds the music steps back after a head shot
    // The kill shot the bullet camera applies: always 500 before the multiplier.
    static constexpr float kKillShotDamage = 500.0f;

    Ref<NpcController> AIComponent;  // the NPC this part belongs to
    float damageMultiplier = 1.0f;   // factor on the player's damage; special attack: 100
    float damageForce = 2.75f;       // handed on as the body force of every hit
    AudioClipRef headShot;           // none: this part never plays head-shot effects
    AudioClipRef bodyshot;           // not read
    float sloMoKillChance = 0.0f;    // 0..1: chance that a head-shot kill starts bullet time
    float sloMoTime = 0.9f;          // seconds of bullet time for a head-shot kill
    // A killing shot from nearer than this (metres) plays the head-shot effects. Sniper NPCs
    // set it past their mission's vantage distance so a head shot from there is celebrated.
    float headShotRange = kBulletCamDistance;
    BodyPart bodyPart = BodyPart::Body;
    bool specialAttack = false;      // the next far player hit launches the bullet camera

    static void describe(TypeBuilder<LocationDamage>& t);

    void OnEnable() override;
    void Start() override;
    void OnCollisionEnter(const Collision& c) override;

    // Every hit on this part enters here.
    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                     bool isExplosion);
    // Applies the held shot (the bullet camera's bullet arrived) and restores normal speed.
    void KillSHOT();
    void armSpecialAttack() override;

    // The NPC's damage behaviour, or nullptr when the part is not wired to one.
    CharacterDamage* characterDamage() const;
    bool headShotPlayed() const { return headShotState; }

private:
    void executeApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                            bool isExplosion);

    bool headShotState = false;
    Ref<GameObject> myTransform;
    Ref<Rigidbody> thisRigidBody;
    // The held shot of the special attack.
    float temp_damage = 0;  // recorded, not read: the kill shot has its own damage
    Vec3 temp_attackDir;
    Vec3 temp_attackerPos;
    Ref<GameObject> temp_attacker;
    bool temp_isPlayer = false;  // recorded, not read: the kill shot is always the player's
    bool temp_isExplosion = false;
    Ref<GameObject> _gM;  // the game manager object
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::LocationDamage::BodyPart, {"Body", scope::LocationDamage::BodyPart::Body},
                 {"Head", scope::LocationDamage::BodyPart::Head}, {"Leg", scope::LocationDamage::BodyPart::Leg},
                 {"Neck", scope::LocationDamage::BodyPart::Neck});
