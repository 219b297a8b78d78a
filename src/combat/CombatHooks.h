#pragma once
// Ties combat into the kit's signals (KitHooks): the player's shot reaches body parts, NPC
// damage and time pickups, and its impact is shown (ImpactRecord); blasts and NPC shots at other NPCs reach NPC damage; the weapon's
// ammunition counts reach the HUD's AmmoText labels. Installed at start-up by a static
// registration; install() subscribes again after a KitHooks::clear().
namespace scope {

struct BlastHit;
struct ShotHit;
class NpcController;
class PlayerController;
class WeaponController;

class CombatHooks {
public:
    CombatHooks() = delete;
    // Subscribes to the kit's signals (dropping an earlier subscription first); uninstall()
    // drops it.
    static void install();
    static void uninstall();

    static void shotHit(const ShotHit& shot);
    static void blastHit(const BlastHit& blast);
    static void npcShotNpc(NpcController& shooter, NpcController& target, float damage);
    static void ammoChanged(WeaponController& weapon);
};

}  // namespace scope
