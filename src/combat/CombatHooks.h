#pragma once
// Ties combat into the kit's slots (KitHooks): the player's shot reaches body parts, NPC
// damage and time pickups; blasts and NPC shots at other NPCs reach NPC damage; the weapon's
// ammunition counts reach the HUD's AmmoText labels. Installed at start-up by a static
// registration; install() puts them back after a KitHooks::clear().
namespace scope {

struct BlastHit;
struct ShotHit;
class NpcController;
class PlayerController;
class WeaponController;

class CombatHooks {
public:
    CombatHooks() = delete;
    static void install();

    static void shotHit(const ShotHit& shot);
    static void blastHit(const BlastHit& blast);
    static void npcShotNpc(NpcController& shooter, NpcController& target, float damage);
    static void ammoChanged(WeaponController& weapon);
};

}  // namespace scope
