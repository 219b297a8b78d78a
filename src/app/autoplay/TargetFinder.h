#pragma once
// The bot's eyes: which NPCs count for the mission now, where on them to aim, and what the
// rifle's shot would strike with the view as it is. A player reads the same off the screen:
// the target panel names the kinds still wanted, and the crosshair shows what it lies on.
#include <string>
#include <vector>

#include "app/autoplay/MissionId.h"
#include "combat/LocationDamage.h"
#include "platform/Runtime.h"

namespace scope {

class CharacterDamage;
class LevelManager;
class WeaponController;

class TargetFinder {
public:
    // One place on an NPC to put the crosshair: a body part and its collider's centre.
    struct AimPoint {
        LocationDamage* part = nullptr;
        Vec3 point;
    };

    explicit TargetFinder(Runtime& rt) : rt_(rt) {}

    // Remembers the NPCs below `group` (inactive ones too). The level-mode start detaches a
    // zone group's NPCs to the top of the scene, so the bot notes them while it still can.
    void remember(GameObject* group);
    void forget() { remembered_.clear(); }

    // The NPCs that a kill would count for, alive, nearest to `from` first. Level mode: those
    // named like an objective whose count is above zero (white space in the name ignored, as
    // the kill report does). Story mode: the NPCs of the chapter's story mission object, or
    // when none of those is left, the chapter's second villain if he is about.
    std::vector<CharacterDamage*> liveTargets(const LevelManager& lm, const MissionId& m, Vec3 from) const;
    // Whether a kill of an NPC of this name would count against an open objective now.
    static bool objectiveOpen(const LevelManager& lm, const std::string& npcName);
    // Alive: hit points above 0 on an active object whose NPC controller still runs (the
    // combat code ignores hits on NPCs whose controller is switched off).
    static bool alive(const CharacterDamage& npc);
    // Body parts of the NPC in the order the bot prefers them: head, body, neck, legs.
    static std::vector<AimPoint> aimPoints(const CharacterDamage& npc);
    // The NPC a struck object belongs to (a body part or the NPC itself), or nullptr.
    static CharacterDamage* npcOf(GameObject* struck);
    // What the rifle's ray would strike first if it fired now, passing through the shooter's
    // own rig as the weapon does; nullptr when it meets nothing within its range.
    static GameObject* wouldStrike(const WeaponController& weapon);
    // "Courier/Head" and the like, for reports.
    static std::string describe(const GameObject* o);
    // The scene's NPCs active in the hierarchy, in scene order, as FindObjectsOfType gives
    // them. The bot asks for them whenever it aims; the scene is walked again only when a
    // component was made or an object moved to another parent since the last walk.
    std::vector<CharacterDamage*> sceneNpcs() const;

private:
    Runtime& rt_;
    std::vector<Ref<CharacterDamage>> remembered_;
    // Every NPC of the scene, inactive ones too, as of the runtime's count of scene edits.
    mutable std::vector<Ref<CharacterDamage>> scene_;
    mutable uint64_t sceneEdits_ = 0;
    mutable bool sceneWalked_ = false;
};

}  // namespace scope
