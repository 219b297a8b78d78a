#pragma once
// One NPC's own intelligence. It stands, or patrols between waypoints; once damaged or
// attacked (or on sight of the player for the hostile faction) it turns on its target and
// hunts it: it runs to within its attack's range and, with a clear line of sight, shoots.
// It moves through its navigation agent, and chooses the animator's "AnimState" (0 idle,
// 1 walk, 2 run) unless the game's KitHooks::npcSpeedChanged chooses it.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class Animator;
class AudioSource;
class CapsuleCollider;
class Collider;
class NavAgent;
class NpcAttack;
class NpcRegistry;
class NpcSpawner;
class PlayerController;
class PlayerWalker;
class PlayerWeapons;

class NpcController : public Behaviour {
    SCOPE_COMPONENT(NpcController, Behaviour)
public:
    // Faction that hunts the player on sight; other factions wait until attacked.
    static constexpr int kHostileFaction = 1;

    Ref<Component> characterDamage;   // the game's damage behaviour of this NPC
    Ref<Animator> animator;           // holds "AnimState"; the animated model's if unset
    Ref<GameObject> animatedModel;    // child model object whose animator plays the states
    Ref<NavAgent> agent;          // same object if unset
    Ref<GameObject> target;           // what it hunts; the player object once it turns on him
    Ref<NpcController> targetController;  // set when the target is another NPC
    float targetEyeHeight = 1.6f;     // metres above the target's position it aims at
    float eyeHeight = 1.6f;           // metres above its own position it looks from
    int faction = 0;
    bool damaged = false;             // it has been hurt and turns on its target
    bool huntPlayer = false;          // it is hunting
    bool ignoreFriendlyFire = false;
    bool playerAttacked = false;      // the player attacked it
    bool playerIsBehind = false;      // kept every frame: the player is behind its back
    float lastAttackedTime = 0;       // game seconds of the last hit on it (the game writes it)
    Ref<AudioSource> voice;
    std::vector<Ref<Collider>> colliders;  // its colliders; all below it if left empty
    Ref<GameObject> playerObject;     // the object tagged "Player" if unset
    Ref<PlayerWalker> playerWalker;   // the player's capsule; found in the scene if unset
    Ref<PlayerWeapons> playerWeapons; // found in the scene if unset
    float walkSpeed = 1.5f;           // metres per second
    float runSpeed = 4;
    float walkAnimSpeed = 1;          // animator speed while walking
    float runAnimSpeed = 1;
    bool walkOnPatrol = true;         // patrol at walk speed (false: at run speed)
    std::vector<Ref<GameObject>> waypoints;  // patrol route; empty: it stands
    float waypointPause = 2;          // seconds of game time at each waypoint
    float idleDelay = 0.3f;           // seconds standing before the idle state is chosen
    float sightRange = 120;           // metres, for the hostile faction
    bool spawned = false;             // made by a spawner
    Ref<NpcRegistry> registry;        // the scene's registry if unset
    Ref<NpcSpawner> spawner;
    Ref<NpcAttack> attack;            // on this object or below if unset

    static void describe(TypeBuilder<NpcController>& t);

    void Awake() override;
    void OnEnable() override;  // registers, then KitHooks::npcEnabled
    void Update() override;

    // Hands the NPC to someone else: the agent is stopped and disabled, the controller makes
    // no moves; its transform may then be moved directly.
    void StopNavigation();
    // The agent is enabled and set going again; the controller resumes.
    void ResumeNavigation();
    bool navigationStopped() const { return navStopped_; }

    // A new movement speed (metres per second) for the agent and the animator; calls
    // KitHooks::npcSpeedChanged (for 0, once idleDelay has passed).
    void SetSpeed(float speed);
    float speed() const { return speed_; }

    // Turns on the player now, as an attack by him does.
    void HuntPlayer();
    // The kit's own animation choice for a speed (used when npcSpeedChanged is empty).
    void applyDefaultAnimState(float speed);
    void setAnimState(int state);

    Vec3 eyePosition() const;
    Vec3 aimPoint() const;  // the target's position raised by targetEyeHeight
    PlayerController* playerController() const;
    CapsuleCollider* playerCapsule() const;
    // Whether the line from its eyes to the aim point reaches the target unblocked.
    bool canSeeTarget() const;
    int waypointIndex() const { return waypointIndex_; }

private:
    void patrol();
    void hunt();
    void faceTowards(Vec3 point);
    void moveTo(Vec3 point, float speed);
    Routine idleRoutine(float delay);
    bool agentUsable() const;
    float speed_ = -1;
    bool navStopped_ = false;
    int waypointIndex_ = 0;
    double pauseUntil_ = -1;
    RoutineHandle idleRoutine_;
};

}  // namespace scope
