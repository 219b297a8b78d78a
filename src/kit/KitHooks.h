#pragma once
// The places where the game ties its own subsystems (mission control, combat, HUD) into the
// kit. The kit never depends on those subsystems: it emits these signals at fixed moments and
// the game subscribes when it starts (and may unsubscribe again). A signal without
// subscribers does nothing; subscribers run in the order they subscribed.
//
// Moments:
//   playerDamaged(player)            after the player controller applied damage (still alive
//                                    or not); not called for hits on a dead player
//   playerDied(player)               once, when the player's hit points fell below 1
//   mineEntered(mine, object)        a collider's object entered a mine's trigger, after the
//                                    mine's own detonation rules ran
//   blastHit(hit)                    a collider caught by a blast (one call per collider)
//   lookFirstFrame(look)             the look controller's first frame, before it applies its
//                                    rotation (the game writes the base rotation here)
//   npcEnabled(npc)                  end of the NPC controller's enabling step
//   npcSpeedChanged(npc, speed)      the NPC controller set a new movement speed; for a speed
//                                    of 0 it is called once the controller's idle delay has
//                                    passed. With a subscriber it chooses the animation state
//                                    ("AnimState") instead of the kit's own choice.
//   shotHit(hit)                     the weapon's ray hit something
//   impact(impact)                   a shot struck and its impact is shown: a plain shot at
//                                    once, a bullet-camera shot when the bullet arrives
//                                    (ImpactRecord::report; the surface picks effect and sound)
//   weaponFired(weapon)              a shot left the weapon (before its ray is cast)
//   ammoChanged(weapon)              the weapon's magazine or spare count changed
//   npcShotPlayer(npc, player, dmg)  an NPC's shot hit the player (after the damage)
//   npcShotNpc(npc, target, dmg)     an NPC's shot hit another NPC (the game applies damage)
//   npcAimingAtPlayer(npc)           every frame an NPC holds the player in its sights, from
//                                    the moment it starts taking aim until it loses him
//   onPause / onChangeSettings / openInfoPanel(gameManager)
//                                    the input state's call-backs into mission control, on
//                                    the frame after the matching request was raised
#include "kit/BlastHit.h"
#include "kit/Impact.h"
#include "kit/ShotHit.h"
#include "platform/Signal.h"

namespace scope {

class GameObject;
class LookController;
class Mine;
class NpcController;
class PlayerController;
class WeaponController;

struct KitHooks {
    static inline Signal<PlayerController&> playerDamaged;
    static inline Signal<PlayerController&> playerDied;
    static inline Signal<Mine&, GameObject&> mineEntered;  // the mine, the entering object
    static inline Signal<const BlastHit&> blastHit;
    static inline Signal<LookController&> lookFirstFrame;
    static inline Signal<NpcController&> npcEnabled;
    static inline Signal<NpcController&, float> npcSpeedChanged;  // the NPC, its new speed in m/s
    static inline Signal<const ShotHit&> shotHit;
    static inline Signal<const Impact&> impact;
    static inline Signal<WeaponController&> weaponFired;
    static inline Signal<WeaponController&> ammoChanged;
    static inline Signal<NpcController&, PlayerController&, float> npcShotPlayer;  // shooter, player, damage
    static inline Signal<NpcController&, NpcController&, float> npcShotNpc;  // shooter, target, damage
    static inline Signal<NpcController&> npcAimingAtPlayer;
    static inline Signal<GameObject&> onPause;  // the game manager object, for these three
    static inline Signal<GameObject&> onChangeSettings;
    static inline Signal<GameObject&> openInfoPanel;

    // Removes every subscriber (tests, and a game shutting down).
    static void clear() {
        playerDamaged.clear();
        playerDied.clear();
        mineEntered.clear();
        blastHit.clear();
        lookFirstFrame.clear();
        npcEnabled.clear();
        npcSpeedChanged.clear();
        shotHit.clear();
        impact.clear();
        weaponFired.clear();
        ammoChanged.clear();
        npcShotPlayer.clear();
        npcShotNpc.clear();
        npcAimingAtPlayer.clear();
        onPause.clear();
        onChangeSettings.clear();
        openInfoPanel.clear();
    }
};

}  // namespace scope
