#pragma once
// The places where the game ties its own subsystems (mission control, combat, HUD) into the
// kit. The kit never depends on those subsystems: it calls these slots at fixed moments and
// the game fills them when it starts. An empty slot does nothing.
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
//                                    passed. When filled it chooses the animation state
//                                    ("AnimState") instead of the kit's own choice.
//   shotHit(hit)                     the weapon's ray hit something
//   weaponFired(weapon)              a shot left the weapon (before its ray is cast)
//   ammoChanged(weapon)              the weapon's magazine or spare count changed
//   npcShotPlayer(npc, player, dmg)  an NPC's shot hit the player (after the damage)
//   npcShotNpc(npc, target, dmg)     an NPC's shot hit another NPC (the game applies damage)
//   onPause / onChangeSettings / openInfoPanel(gameManager)
//                                    the input state's call-backs into mission control, on
//                                    the frame after the matching request was raised
#include <functional>
#include <utility>

#include "kit/BlastHit.h"
#include "kit/ShotHit.h"

namespace scope {

class GameObject;
class LookController;
class Mine;
class NpcController;
class PlayerController;
class WeaponController;

struct KitHooks {
    static inline std::function<void(PlayerController&)> playerDamaged;
    static inline std::function<void(PlayerController&)> playerDied;
    static inline std::function<void(Mine&, GameObject& enteringObject)> mineEntered;
    static inline std::function<void(const BlastHit&)> blastHit;
    static inline std::function<void(LookController&)> lookFirstFrame;
    static inline std::function<void(NpcController&)> npcEnabled;
    static inline std::function<void(NpcController&, float speed)> npcSpeedChanged;
    static inline std::function<void(const ShotHit&)> shotHit;
    static inline std::function<void(WeaponController&)> weaponFired;
    static inline std::function<void(WeaponController&)> ammoChanged;
    static inline std::function<void(NpcController&, PlayerController&, float damage)> npcShotPlayer;
    static inline std::function<void(NpcController&, NpcController& target, float damage)> npcShotNpc;
    static inline std::function<void(GameObject& gameManager)> onPause;
    static inline std::function<void(GameObject& gameManager)> onChangeSettings;
    static inline std::function<void(GameObject& gameManager)> openInfoPanel;

    // Calls a slot if it is filled.
    template <class F, class... A>
    static void call(const F& slot, A&&... args) {
        if (slot) slot(std::forward<A>(args)...);
    }

    // Empties every slot (tests, and a game shutting down).
    static void clear() {
        playerDamaged = nullptr;
        playerDied = nullptr;
        mineEntered = nullptr;
        blastHit = nullptr;
        lookFirstFrame = nullptr;
        npcEnabled = nullptr;
        npcSpeedChanged = nullptr;
        shotHit = nullptr;
        weaponFired = nullptr;
        ammoChanged = nullptr;
        npcShotPlayer = nullptr;
        npcShotNpc = nullptr;
        onPause = nullptr;
        onChangeSettings = nullptr;
        openInfoPanel = nullptr;
    }
};

}  // namespace scope
