#pragma once
// An NPC's hit points and death. Hits arrive from its body parts (LocationDamage) or straight
// from the kit; at 0 hit points the NPC pays its coin reward and dies: an NPC with two or more
// ragdoll bodies dies in place (RagDollDie) and reports the kill at once, one with fewer is
// replaced by a corpse (Die), which reports it too. Every frame it also switches the NPC
// between the animated pose and ragdoll physics.
#include <vector>

#include "mission/CombatParts.h"
#include "platform/Binding.h"
#include "platform/Runtime.h"

namespace scope {

class BodyRemover;
class NpcController;
class Rigidbody;

class CharacterDamage : public Behaviour, public HitPointsHolder {
    SCOPE_COMPONENT(CharacterDamage, Behaviour)
public:
    // Layer 13 only: where corpses' bones are, for the push after a replacement death.
    static constexpr int kDefaultRayMask = 1 << 13;
    // Hit points below this share of the starting hit points make the NPC turn on its attacker.
    static constexpr float kTurnOnAttackerShare = 0.65f;
    // A melee hit from behind deals this many times its damage.
    static constexpr float kBackstabFactor = 32.0f;

    std::vector<Binding> onDie;     // called once, when the NPC dies
    float hitPoints = 100.0f;       // 0 or less: dead
    float attackForce = 2.75f;      // impulse per unit of attack direction given to the hit body
    PrefabRef gunItem;              // template of the dropped gun
    Ref<GameObject> gunObj;         // the held gun
    Vec3 gunItemRotation{0, 180, 180};  // Euler degrees the dropped gun is turned by
    bool ragdollActive = false;     // ragdoll physics wanted (left to the scene)
    PrefabRef deadReplacement;      // corpse template used by Die
    AudioClipRef dieSound;
    bool notParent = false;         // Die destroys the parent object instead of this one
    bool removeBody = false;        // the body remover takes the body away after bodyStayTime
    float bodyStayTime = 15.0f;     // seconds
    float gunStayTime = -1.0f;      // seconds a dropped gun stays; 0 or less: it stays
    int RewardPoints = 50;          // coins added to "TotalScore" for the kill
    float sloMoDeathChance = 0.0f;  // 0..1: chance that a kill by the player starts bullet time
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f;    // seconds
    float sloMoBackstabTime = 0.9f; // seconds
    int raymask = kDefaultRayMask;  // layers of the corpse push's sphere cast

    static void describe(TypeBuilder<CharacterDamage>& t);

    void OnEnable() override;
    void Update() override;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                     bool isExplosion, Rigidbody* hitBody, float bodyForce);

    // The delayed push of the in-place death (a routine; `force` is not used).
    Routine ApplyForce(Rigidbody* body, float force);

    // ---- read-only views (HUD, tests) ----
    bool isDead() const { return hitPoints <= 0; }
    float currentHitPoints() const override { return hitPoints; }
    float startingHitPoints() const { return initialHitPoints; }
    NpcController* controller() const { return AIComponent.get(); }
    const std::vector<Ref<Rigidbody>>& ragdollBodies() const { return bodies; }
    GameObject* corpse() const { return dead.get(); }
    GameObject* droppedGun() const { return gunInst.get(); }

private:
    void Die();
    void RagDollDie(Rigidbody* hitBody, float bodyForce);
    static void CopyTransformsRecurse(Transform& src, Transform& dst);
    void killReport(bool fullForm);
    void unregisterNpc();
    void applyRemover();
    void bulletTime(float seconds);
    Routine wait();
    Routine waitforCutscene();

    Ref<NpcController> AIComponent;
    Ref<BodyRemover> RemoveBodyComponent;
    float initialHitPoints = 0;
    Ref<GameObject> gunInst;
    std::vector<Ref<Rigidbody>> bodies;
    bool ragdollState = false;
    Ref<GameObject> dead;
    Vec3 attackerPos2;
    Vec3 attackDir2;
    Ref<GameObject> myTransform;
    bool explosionCheck = false;
};

}  // namespace scope
