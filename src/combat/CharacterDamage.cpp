/*
 * Takes an NPC from a hit to its death and on to the mission's count of the kill. OnEnable must
 * run before the first hit, as it records the starting hit points and the rigidbodies whose number
 * decides the kind of death. ApplyDamage keeps the last hit's data, which the push after death
 * reads. Die reports the kill, swaps in a posed corpse and destroys the NPC, so its HUD follow-up
 * runs on the LevelManager; RagDollDie keeps the NPC, which runs its own push, HUD and cutscene
 * routines. Update separately switches between animation and physics when ragdollActive changes.
 */
#include "combat/CharacterDamage.h"

#include <algorithm>
#include <string>

#include "combat/Manager.h"
#include "kit/ArrowProjectile.h"
#include "kit/BodyRemover.h"
#include "kit/Impacts.h"
#include "kit/MapMarker.h"
#include "kit/NpcAttack.h"
#include "kit/NpcController.h"
#include "kit/NpcRegistry.h"
#include "kit/NpcSpawner.h"
#include "kit/PersonFigure.h"
#include "kit/PlayerController.h"
#include "kit/PlayerWalker.h"
#include "kit/PlayerWeapons.h"
#include "kit/PositionalSound.h"
#include "kit/WeaponController.h"
#include "kit/WeaponPickup.h"
#include "mission/level_manager.h"
#include "platform/colliders/CapsuleCollider.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/NavAgent.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshRenderer.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(CharacterDamage);

namespace {

// The story level whose first kill plays the second villain's cutscene, and the cutscene
// object it shows.
constexpr int kCutsceneStoryLevel = 4;
constexpr size_t kVillainCutscene = 8;
// Sphere cast of the corpse push: metres.
constexpr float kPushCastRadius = 0.2f;
constexpr float kPushCastLength = 750.0f;
// Blasts push from this far (metres) below the attacker position, so bodies are thrown upwards.
constexpr float kBlastDepth = 2.5f;

}  // namespace

void CharacterDamage::describe(TypeBuilder<CharacterDamage>& t) {
    t.field("onDie", &CharacterDamage::onDie)
        .field("hitPoints", &CharacterDamage::hitPoints).unit("hit points");
    t.field("attackForce", &CharacterDamage::attackForce).unit("N s").atLeast(0)
        .field("gunItem", &CharacterDamage::gunItem);
    t.field("gunObj", &CharacterDamage::gunObj)
        .field("gunItemRotation", &CharacterDamage::gunItemRotation).unit("degrees");
    t.field("ragdollActive", &CharacterDamage::ragdollActive);
    t.field("deadReplacement", &CharacterDamage::deadReplacement).field("dieSound", &CharacterDamage::dieSound);
    t.field("notParent", &CharacterDamage::notParent).field("removeBody", &CharacterDamage::removeBody);
    // gunStayTime has no lower bound, unlike bodyStayTime, because its default of -1 is a valid
    // setting: the dropped gun then stays.
    t.field("bodyStayTime", &CharacterDamage::bodyStayTime).unit("s").atLeast(0)
        .field("gunStayTime", &CharacterDamage::gunStayTime).unit("s");
    t.field("RewardPoints", &CharacterDamage::RewardPoints).unit("coins").atLeast(0);
    t.field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance).range(0, 1);
    t.field("sloMoBackstab", &CharacterDamage::sloMoBackstab);
    t.field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime).unit("s").atLeast(0);
    t.field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime).unit("s").atLeast(0);
    t.field("raymask", &CharacterDamage::raymask);
}

void CharacterDamage::OnEnable() {
    myTransform = &gameObject();
    RemoveBodyComponent = GetComponent<BodyRemover>();
    // The remover waits for the death; it is switched on again then.
    if (removeBody && RemoveBodyComponent) RemoveBodyComponent->setEnabled(false);
    if (!AIComponent) AIComponent = GetComponent<NpcController>();
    // Taken again at each enabling, so an NPC re-enabled after being hurt counts its current hit
    // points as the full amount, and the turn-on-attacker share is measured from there.
    initialHitPoints = hitPoints;
    std::vector<Rigidbody*> found;
    gameObject().GetComponentsInChildren(found, false);
    bodies.assign(found.begin(), found.end());
}

// The scene is searched for a player only when the NPC has no controller. A controller without a
// player gives null, and the slow motion is skipped.
void CharacterDamage::bulletTime(float seconds) {
    NpcController* ai = AIComponent.get();
    PlayerController* p = ai ? ai->playerController() : runtime().FindObjectOfType<PlayerController>(true);
    if (p) p->BulletTime(seconds);
}

// The steps depend on their order: the attacker is judged on the old hit points, the hit is stored
// before any death code needs it, and the death part runs once because later calls return at the
// first test.
void CharacterDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                                  bool isExplosion, Rigidbody* hitBody, float bodyForce) {
    // 1. The dead feel nothing.
    if (hitPoints <= 0) return;
    NpcController* ai = AIComponent.get();

    // 2. Badly hurt, it turns on whoever hurt it (judged on the hit points before this hit).
    if (ai && !ai->damaged && !ai->huntPlayer && hitPoints / initialHitPoints < kTurnOnAttackerShare && attacker &&
        !isExplosion) {
        // With 100 starting hit points, a first hit of 40 is judged at 100/100 and changes no
        // target; the next is judged at 60/100 = 0.6, below 0.65, and can. Whichever branch picks
        // a target also sets damaged, which closes this step to later hits while it stays set.
        if (isPlayer) {
            if (!ai->ignoreFriendlyFire) {
                GameObject* player = ai->playerObject.get();
                if (!player) player = runtime().FindWithTag("Player");
                ai->target = player;
                PlayerWalker* walker = ai->playerWalker.get();
                // A quarter of the walker's height, or 0.5 when there is no walker (0.25 * 2.0).
                ai->targetEyeHeight = 0.25f * (walker ? walker->height() : 2.0f);
                ai->playerAttacked = true;
                ai->targetController = nullptr;
                ai->damaged = true;
            }
        } else if (auto* other = attacker->gameObject().GetComponent<NpcController>();
                   other && other->faction != ai->faction) {
            // An attacker of the same faction never gets here, and since damaged then stays false,
            // the next hit is judged afresh.
            ai->target = &attacker->gameObject();
            ai->targetController = other;
            ai->targetEyeHeight = other->eyeHeight;
            ai->damaged = true;
        }
    }

    // 3. Hit points.
    if (hitPoints - damage > 0) {
        // The backstab factor matters only for a hit whose plain damage would leave the NPC alive.
        // A melee hit of 10 on 100 hit points passes the test above, then takes 32 * 10 = 320 and
        // leaves -220, which counts as dead below. A hit of 2 takes 64 and leaves 36, yet still
        // starts the backstab slow motion.
        bool backstab = false;
        if (ai && ai->playerIsBehind)
            if (PlayerWeapons* pw = ai->playerWeapons.get())
                if (WeaponController* w = pw->weapon()) backstab = w->meleeSwingDelay > 0 || w->meleeActive;
        if (backstab) {
            hitPoints -= kBackstabFactor * damage;
            if (sloMoBackstab) bulletTime(sloMoBackstabTime);
        } else {
            hitPoints -= damage;
        }
    } else {
        // Overkill stops at exactly 0, while a backstab may end below it; hence the tests for
        // death use "0 or less".
        hitPoints = 0;
    }

    // 4. The last hit, for the death push.
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    explosionCheck = isExplosion;
    if (ai) ai->lastAttackedTime = static_cast<float>(runtime().time().time);

    // 5.
    if (hitPoints > 0) return;

    // 6. Death.
    Ref<CharacterDamage> self(this);
    // The handlers may destroy this NPC, so self is checked before another member is touched, and
    // the controller is fetched again because the old pointer may be stale.
    invokeAll(onDie, this);
    if (!self) return;
    ai = AIComponent.get();
    if (ai)
        if (AudioSource* voice = ai->voice.get()) voice->Stop();
    StoredSettings& store = runtime().settings();
    stored::addCoins(store, RewardPoints);
    if (auto* marker = GetComponent<MapMarker>()) marker->active = false;
    // The random number is drawn before isPlayer is looked at, so kills by other NPCs use one up
    // too.
    if (sloMoDeathChance >= runtime().random().value() && isPlayer) bulletTime(sloMoDeathTime);
    // Zero or one rigidbody cannot form a ragdoll, so a corpse takes over. Die makes its own kill
    // report; the ragdoll path is reported from here.
    if (bodies.size() < 2) {
        Die();
        return;
    }
    // When ragdollActive is already set, the death ends here with onDie run and the coins paid,
    // but without RagDollDie or a kill report.
    if (ragdollActive) return;
    RagDollDie(hitBody, bodyForce);
    if (!self) return;
    killReport(true);
}

void CharacterDamage::Update() {
    // ragdollState is true while the animated pose is in force, and it starts false. The first
    // Update with ragdollActive off therefore sets up the pose, and each branch flips the flag so
    // that its work is done once per change, not every frame.
    if (bodies.size() < 2) return;
    NpcController* ai = AIComponent.get();
    if (!ragdollActive && !ragdollState) {
        // The animated pose: the animator drives the bones, physics leaves them alone.
        for (auto& b : bodies)
            if (Rigidbody* rb = b.get()) rb->setKinematic(true);
        if (ai)
            if (Animator* a = ai->animator.get()) a->setEnabled(true);
        if (GameObject* gun = gunObj.get()) {
            gun->SetActive(true);
            // Going back to the animated pose removes the gun dropped earlier, so the NPC does not
            // have one in hand and another on the ground.
            if (GameObject* dropped = gunInst.get()) runtime().Destroy(dropped);
        }
        ragdollState = true;
    } else if (ragdollActive && ragdollState && !ImpactRecord::beatShown(runtime())) {
        // (While the bullet camera holds the strike's picture the body waits to go loose.)
        // Ragdoll physics: the bones fall freely and the gun drops.
        CapsuleCollider* capsule = ai ? ai->playerCapsule() : nullptr;
        // The loosened bones must not shove the player or block the way.
        if (ai && capsule && capsule->gameObject().activeInHierarchy())
            for (auto& c : ai->colliders)
                if (Collider* col = c.get()) Physics::IgnoreCollision(*col, *capsule);
        for (auto& b : bodies)
            if (Rigidbody* rb = b.get()) rb->setKinematic(false);
        if (GameObject* gun = gunObj.get()) {
            gun->SetActive(false);
            GameObject* dropped = runtime().Instantiate(gunItem, gun->transform().position(), gun->transform().rotation());
            gunInst = dropped;
            if (dropped) {
                // The gun appears where the hand is, inside the NPC's own colliders; without this
                // the overlap would throw gun and bones apart.
                if (auto* gunCol = dropped->GetComponentInChildren<Collider>(true); gunCol && ai)
                    for (auto& c : ai->colliders)
                        if (Collider* col = c.get()) Physics::IgnoreCollision(*col, *gunCol);
                dropped->transform().Rotate(gunItemRotation);
                dropped->transform().Translate(transform().forward() * 0.45f);
                if (gunStayTime > 0)
                    if (auto* pickup = dropped->GetComponent<WeaponPickup>()) pickup->RemoveAfter(gunStayTime);
            }
        }
        ragdollState = false;
    }
}

// Both deaths call this early, before the body is changed or destroyed, so that the registry and
// the spawner do not keep a dead NPC. The scene is searched only if the NPC holds no registry
// reference.
void CharacterDamage::unregisterNpc() {
    NpcController* ai = AIComponent.get();
    if (!ai) return;
    NpcRegistry* registry = ai->registry.get();
    if (!registry) registry = NpcRegistry::find(runtime());
    if (registry) registry->Unregister(ai);
    if (ai->spawned)
        if (NpcSpawner* spawner = ai->spawner.get()) spawner->Unregister(ai);
}

// Works on whichever remover is current: the NPC's own after RagDollDie, the corpse's after Die
// has replaced the reference.
void CharacterDamage::applyRemover() {
    BodyRemover* remover = RemoveBodyComponent.get();
    if (!remover) return;
    if (removeBody) {
        remover->setEnabled(true);
        remover->stayTime = bodyStayTime;
    } else {
        remover->setEnabled(false);
    }
}

// Leaves ragdollActive alone, so the body follows the animator's death state until that flag is
// set, and only then does Update let the bones go.
void CharacterDamage::RagDollDie(Rigidbody* hitBody, float bodyForce) {
    (void)bodyForce;  // the push uses attackForce
    Vec3 here = transform().position();
    PositionalSound::Play(runtime(), dieSound, here, 1.0f, 1.0f, 1.0f, 1.0f, 500.0f);
    unregisterNpc();
    if (NpcController* ai = AIComponent.get()) {
        if (Animator* a = ai->animator.get()) {
            a->setEnabled(true);
            a->SetInteger("AnimState", 4);
            a->SetBool("Dead", true);
        }
        if (NpcAttack* attack = ai->attack.get()) {
            if (MeshRenderer* flash = attack->muzzleFlash.get()) flash->setEnabled(false);
            attack->setEnabled(false);
        }
        // The controller's routines are stopped before it is disabled, so that none goes on
        // steering a dead NPC.
        ai->StopAllRoutines();
        if (NavAgent* agent = ai->agent.get()) agent->setEnabled(false);
        ai->setEnabled(false);
    }
    StartRoutine(ApplyForce(hitBody, 0));
    applyRemover();
}

Routine CharacterDamage::ApplyForce(Rigidbody* body, float force) {
    (void)force;
    // The struck body may be destroyed during the waits below, so it is held as a Ref and tested
    // again before the push.
    Ref<Rigidbody> hit(body);
    // The scope:: prefix is needed: inside this class a plain wait would find the member routine
    // wait(), which takes no argument.
    co_await scope::wait(0.02);
    // Normal speed again after any slow motion of the kill (bullet camera or bullet time).
    runtime().time().setTimeScale(1, "kill shot");
    // The push comes when the body goes loose, after the bullet camera's held strike.
    if (ImpactRecord::beatShown(runtime())) {
        while (ImpactRecord::beatShown(runtime())) co_await nextFrame();
        co_await nextFrame();  // Update has let the bodies go by then
    }
    if (explosionCheck) {
        // The lowered origin tilts the push upwards. For an attacker 2.5 m away at the same
        // height, the direction rises 2.5 m over 2.5 m, which is 45 degrees. Each bone draws its
        // own strength, so the body tumbles instead of moving as one block.
        Vec3 from = attackerPos2 - Vec3::up() * kBlastDepth;
        Vec3 away = (transform().position() - from).normalized();
        for (auto& b : bodies)
            if (Rigidbody* rb = b.get()) rb->AddForce(away * runtime().random().Range(2.5f, 4.5f), ForceMode::Impulse);
    } else if (Rigidbody* rb = hit.get()) {
        // Only the struck bone is pushed, and the joints drag the rest along. A direction of
        // length 1 with the default attackForce gives 2.75 N s. A hit without a body gives no
        // push.
        rb->AddForce(attackDir2 * attackForce, ForceMode::Impulse);
    }
}

void CharacterDamage::Die() {
    Vec3 here = transform().position();
    PositionalSound::Play(runtime(), dieSound, here, 1.0f, 1.0f, 1.0f, 1.0f, 500.0f);
    unregisterNpc();
    NpcController* ai = AIComponent.get();
    if (ai) {
        if (NavAgent* agent = ai->agent.get()) agent->setStopped(true);
        ai->StopAllRoutines();
    }
    if (!deadReplacement) return;  // no corpse to swap in: the NPC stays, unreported

    // The report comes before the swap because it needs the living object's name and Manager. It
    // may also lead to this NPC's removal, hence the check that follows.
    killReport(false);
    Ref<CharacterDamage> self(this);
    if (!self) return;

    std::vector<ArrowProjectile*> arrows;
    gameObject().GetComponentsInChildren(arrows, true);
    // Arrows stuck in the NPC are its children and would be destroyed along with it.
    for (ArrowProjectile* a : arrows) a->Loosen();

    GameObject* corpse = runtime().Instantiate(deadReplacement, here, transform().rotation());
    dead = corpse;
    if (corpse) {
        RemoveBodyComponent = corpse->GetComponent<BodyRemover>();
        // The pose is copied before the push, since the sphere cast has to meet the bones where
        // the NPC's limbs were.
        CopyTransformsRecurse(transform(), corpse->transform());
        // The corpse wears the clothes of the one it replaces.
        if (auto* figure = GetComponent<PersonFigure>())
            if (auto* corpseFigure = corpse->GetComponent<PersonFigure>()) figure->dressLike(*corpseFigure);

        CapsuleCollider* capsule = ai ? ai->playerCapsule() : nullptr;
        if (capsule) {
            std::vector<Collider*> cols;
            corpse->GetComponentsInChildren(cols, false);
            for (Collider* c : cols) Physics::IgnoreCollision(*c, *capsule);
        }

        // Push the corpse along the last hit.
        RaycastHit hit;
        bool struck = Physics::SphereCast(runtime(), attackerPos2, kPushCastRadius, attackDir2, hit, kPushCastLength,
                                          static_cast<uint32_t>(raymask));
        if (struck && hit.rigidbody && attackDir2.x != 0) {
            hit.rigidbody->AddForce(attackDir2 * 10.0f, ForceMode::Impulse);
        } else {
            std::vector<Rigidbody*> bones;
            corpse->GetComponentsInChildren(bones, false);
            // The fallback push: an explosion throws every bone up and away, with a strength drawn
            // for each, while any other hit moves only the bone named "Chest", straight away from
            // the attacker. A corpse without that name stays unpushed.
            for (Rigidbody* rb : bones) {
                if (explosionCheck) {
                    Vec3 from = attackerPos2 - Vec3::up() * kBlastDepth;
                    rb->AddForce((here - from).normalized() * runtime().random().Range(4.5f, 7.5f), ForceMode::Impulse);
                } else if (rb->gameObject().name == "Chest") {
                    rb->AddForce((here - attackerPos2).normalized() * 10.0f, ForceMode::Impulse);
                }
            }
        }
    } else {
        // Clearing the reference keeps applyRemover from switching on the remover of the NPC that
        // is about to be destroyed.
        RemoveBodyComponent = nullptr;
        runtime().log().Log("CharacterDamage: the corpse template \"" + deadReplacement.prefab->name() +
                            "\" could not be spawned for " + gameObject().name);
    }
    applyRemover();

    // With notParent set, the parent goes and takes all its other children along, so it should
    // hold nothing that must outlive the NPC.
    GameObject* doomed = &gameObject();
    if (notParent) {
        if (GameObject* p = doomed->parent()) doomed = p;
        else runtime().log().Log("CharacterDamage: notParent is set but " + doomed->name +
                                 " has no parent; removing the NPC itself");
    }
    runtime().Destroy(doomed);
}

// The parent is placed before its children because moving it carries them with it. Children are
// paired by name, and the first match wins; a corpse bone without a namesake keeps its template
// pose relative to its parent, as does everything below it. Scale is not copied.
void CharacterDamage::CopyTransformsRecurse(Transform& src, Transform& dst) {
    dst.setPosition(src.position());
    dst.setRotation(src.rotation());
    for (size_t i = 0; i < dst.childCount(); ++i) {
        Transform& c = dst.GetChild(i);
        for (size_t j = 0; j < src.childCount(); ++j) {
            Transform& s = src.GetChild(j);
            if (s.gameObject().name == c.gameObject().name) {
                CopyTransformsRecurse(s, c);
                break;
            }
        }
    }
}

namespace {
// A bullet-camera kill hides the HUD, and the mission's own paths bring it back only for some
// kills (story ragdoll deaths). Whatever the kind of death, ragdoll or corpse, while the
// mission goes on the HUD comes back once the kill has been seen (the 2 s the story's kill
// report waits too), so a touch player always has the fire and zoom buttons again. Runs on
// mission control: a corpse kill destroys the NPC, and its routines with it.
Routine restoreHudAfterKill(Ref<LevelManager> lm) {
    co_await wait(2.0);
    if (!lm || lm->failed()) co_return;
    bool goesOn = false;
    // Read after the wait, so kills made in those 2 s count too. Amounts of {0, 2} bring the HUD
    // back; {0, 0} leave it hidden, as no target remains.
    if (lm->runtime().settings().GetInt(keys::LevelMode) == 1) {
        const auto& left = *lm->Amount;
        goesOn = std::any_of(left.begin(), left.end(), [](std::int32_t n) { return n > 0; });
    } else {
        // Story: the last kill resets the count and a closing cutscene takes over; a kill
        // cutscene (Guitrue) brings the HUD back itself.
        goesOn = lm->killcounter > 0 && !lm->Guitrue;
    }
    if (goesOn) lm->showGUI();
}
}  // namespace

// LevelMode is tested first and wins if both modes are set; with neither, the kill goes
// unreported. Level missions find the LevelManager through the NPC's own Manager, the story
// through LevelManager::inst. fullForm is true for the ragdoll death, whose NPC lives on and can
// run routines.
void CharacterDamage::killReport(bool fullForm) {
    Runtime& rt = runtime();
    StoredSettings& store = rt.settings();
    if (store.GetInt(keys::LevelMode) == 1) {
        rt.log().Log(fullForm ? "Level ApplyDamage" : "Level Die");
        Manager* holder = GetComponent<Manager>();
        GameObject* gm = holder ? holder->gameManager.get() : nullptr;
        LevelManager* lm = gm ? gm->GetComponent<LevelManager>() : nullptr;
        if (!lm) {
            rt.log().Log("CharacterDamage: the kill of " + gameObject().name +
                         " cannot be reported: it needs a Manager whose gameManager carries a LevelManager");
            return;
        }
        lm->targetKilled(gameObject().name);
        lm->StartRoutine(restoreHudAfterKill(Ref<LevelManager>(lm)));
        return;
    }
    if (store.GetInt(keys::StoryMode) != 1) return;
    rt.log().Log(fullForm ? "Story ApplyDamage" : "Story Die");
    LevelManager* lm = LevelManager::inst.get();
    if (!lm) {
        rt.log().Log("CharacterDamage: the story kill of " + gameObject().name +
                     " cannot be counted: there is no live LevelManager");
        return;
    }
    // Raised before the cutscene test below, so the first kill is seen there as 1.
    lm->killcounter += 1;
    lm->storyTargetDown(gameObject().name);
    if (!fullForm) {
        lm->StartRoutine(restoreHudAfterKill(Ref<LevelManager>(lm)));
        return;
    }
    if (lm->storylevel == kCutsceneStoryLevel && lm->killcounter == 1) {
        // Set before wait() starts: that routine would show the HUD after 2 s, but the cutscene
        // begins only after 3 s.
        lm->Guitrue = true;
        StartRoutine(waitforCutscene());
    }
    StartRoutine(wait());
}

Routine CharacterDamage::wait() {
    runtime().log().Log("kill 1");
    if (LevelManager* lm = LevelManager::inst.get()) lm->ScopeOff();
    co_await scope::wait(2.0);
    LevelManager* lm = LevelManager::inst.get();
    // The count is read after the 2 s, so it may have moved on. If a second kill came in that time
    // it is 2, and this routine leaves scope and HUD as they are.
    if (lm && lm->killcounter == 1) {
        lm->ScopeOff();
        if (!lm->Guitrue) lm->showGUI();
    }
}

// Runs for 3 + 4.5 = 7.5 s on the dead NPC itself, which must exist that long or the HUD stays
// hidden and the villain never appears. The LevelManager is looked up again after each wait
// because it may have gone meanwhile.
Routine CharacterDamage::waitforCutscene() {
    if (LevelManager* lm = LevelManager::inst.get()) lm->hideGUI();
    co_await scope::wait(3.0);
    Ref<GameObject> cutscene;
    if (LevelManager* lm = LevelManager::inst.get()) {
        if (lm->StoryModeCutScene.size() > kVillainCutscene)
            cutscene = lm->StoryModeCutScene[kVillainCutscene];
        else
            runtime().log().Log("CharacterDamage: StoryModeCutScene needs at least 9 entries for the second "
                                "villain's cutscene, the scene has " + std::to_string(lm->StoryModeCutScene.size()));
    }
    if (cutscene) cutscene->SetActive(true);
    co_await scope::wait(4.5);
    if (cutscene) cutscene->SetActive(false);
    if (LevelManager* lm = LevelManager::inst.get()) {
        // Done even when the cutscene entry is missing, so the story can go on without the
        // pictures.
        if (GameObject* villain = lm->secBadBoy.get()) villain->SetActive(true);
        lm->showGUI();
    }
}

}  // namespace scope
