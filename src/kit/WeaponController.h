#pragma once
// The player's rifle. Fire() casts a ray from the player camera through the crosshair at the
// screen centre and hands what it hits to the game (KitHooks::shotHit); it keeps the magazine
// and spare counts, reloads, fires at its fire rate while the fire control is held, plays the
// firing sound and clicks when empty. While scoped the camera uses zoomFieldOfView.
#include <cstdint>
#include <optional>

#include "kit/ShotHit.h"
#include "platform/Runtime.h"

namespace scope {

class InputState;
class PlayerController;

class WeaponController : public Behaviour {
    SCOPE_COMPONENT(WeaponController, Behaviour)
public:
    // The live weapon (the last one enabled); none when it is gone.
    static inline Ref<WeaponController> instance;

    float damage = 100;          // per shot, before body-part factors
    float range = 1500;          // metres the ray reaches
    float fireInterval = 1.0f;   // seconds of game time between held-fire shots (the fire rate)
    int magazineSize = 5;
    int magazineAmmo = 5;        // bullets in the magazine
    int spareAmmo = 20;          // bullets outside it
    bool reloadsFromMagazines = true;  // false: shots come straight from the spare count
    float reloadTime = 1.5f;     // seconds of game time
    bool autoReload = true;      // an empty magazine reloads by itself when there are spares
    float zoomFieldOfView = 7;   // degrees, the camera's view while scoped
    float hitForce = 4;          // impulse given to a dynamic rigid body the shot hits
    float meleeSwingDelay = 0;   // seconds; a rifle has no melee swing
    bool meleeActive = false;
    int layerMask = -1;          // layers the ray can hit (bit mask; -1 all)
    AudioClipRef fireSound;      // played on the weapon's audio source, or at its position
    AudioClipRef emptySound;
    AudioClipRef reloadSound;
    Ref<PlayerController> player;  // found in the scene if unset
    Ref<InputState> input;         // the player's input state if unset
    Ref<GameObject> cameraObject;  // ray origin; the player controller's camera if unset

    static void describe(TypeBuilder<WeaponController>& t);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // One shot now (the fire operation). Nothing leaves while reloading or for a dead
    // player; an empty magazine clicks (and reloads if autoReload).
    void Fire();
    // Same, telling whether a bullet left the weapon.
    bool TryFire();
    // The reload check: starts a reload when the magazine is not full and spares remain.
    void Reload();
    bool isReloading() const { return reloading_; }

    // The last shot's hit (none if it hit nothing), and the shots fired so far.
    const std::optional<ShotHit>& lastHit() const { return lastHit_; }
    int shotsFired() const { return shots_; }

    // The shot's ray: the camera position and its forward direction (the screen centre).
    GameObject* aimCamera() const;
    Vec3 aimOrigin() const;
    Vec3 aimDirection() const;
    PlayerController* playerController() const;

private:
    Routine reloadRoutine();
    bool firstHitPastShooter(Vec3 origin, Vec3 dir, RaycastHit& out) const;
    void announceAmmo();
    void playClip(const AudioClipRef& clip, SoundPriority priority = SoundPriority::Effect);
    bool reloading_ = false;
    RoutineHandle reloadHandle_;
    double lastShotTime_ = -1e9;
    std::optional<ShotHit> lastHit_;
    int shots_ = 0;
};

}  // namespace scope
