/*
 * Answers the bot's questions about the scene: whom to shoot, where to aim and what a shot would
 * meet. liveTargets() pools candidate NPCs, keeps those alive and wanted, and sorts them by
 * distance; aimPoints() then breaks one of them into body parts. wouldStrike() and npcOf() work
 * the other way, from the weapon's ray to an object and from that object to its NPC. The only
 * state is two lists of references, one filled by remember() and one caching the scene walk, and
 * both can outlive the NPCs they name.
 */
#include "app/autoplay/TargetFinder.h"

#include <algorithm>
#include <cctype>

#include "combat/CharacterDamage.h"
#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "kit/PlayerWalker.h"
#include "kit/WeaponController.h"
#include "mission/level_manager.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/Physics.h"

namespace scope {

namespace {

// Whether `name` with its white space left out reads `target`; the bot asks for every NPC it
// watches on every frame, so nothing is copied.
bool readsWithoutSpaces(const std::string& name, const std::string& target) {
    // `at` is the next character of `target` still to be matched. "Bad Guy 2" reads "BadGuy2",
    // while "BadGuy" stops at 6 of 7 characters and fails the final test. White space is skipped
    // in `name` only, so a target that contains a space cannot match.
    size_t at = 0;
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (at == target.size() || target[at] != c) return false;
        ++at;
    }
    return at == target.size();
}

int preference(LocationDamage::BodyPart p) {
    switch (p) {
        case LocationDamage::BodyPart::Head: return 0;
        case LocationDamage::BodyPart::Body: return 1;
        case LocationDamage::BodyPart::Neck: return 2;
        case LocationDamage::BodyPart::Leg: return 3;
    }
    return 4;
}

// Drops nulls as well as repeats, so references to destroyed NPCs can be passed straight in.
void addUnique(std::vector<CharacterDamage*>& list, CharacterDamage* c) {
    if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

}  // namespace

void TargetFinder::remember(GameObject* group) {
    if (!group) return;
    std::vector<CharacterDamage*> found;
    group->GetComponentsInChildren(found, true);
    // Appends without looking for repeats; liveTargets() removes them through addUnique() when it
    // builds its pool.
    for (CharacterDamage* c : found) remembered_.emplace_back(c);
}

bool TargetFinder::objectiveOpen(const LevelManager& lm, const std::string& npcName) {
    const std::vector<std::string>& names = lm.targets();
    const std::vector<std::int32_t>& counts = *lm.Amount;
    // Names and counts are parallel lists, read only as far as the shorter one goes. The same name
    // may stand in several entries, and one with a count of at least 1 is enough.
    for (size_t i = 0; i < names.size() && i < counts.size(); ++i)
        if (counts[i] >= 1 && readsWithoutSpaces(npcName, names[i])) return true;
    return false;
}

bool TargetFinder::alive(const CharacterDamage& npc) {
    if (npc.hitPoints <= 0 || !npc.gameObject().activeInHierarchy()) return false;
    const NpcController* ai = npc.controller();
    // An NPC without a linked controller is asked for one on its own object; if there is none
    // either, hit points and activity alone decide.
    if (!ai) ai = npc.GetComponent<NpcController>();
    return !ai || ai->enabled();
}

std::vector<CharacterDamage*> TargetFinder::liveTargets(const LevelManager& lm, const MissionId& m, Vec3 from) const {
    std::vector<CharacterDamage*> pool;
    if (m.isStory()) {
        // The chapter comes from the level manager, not from m.number; an index outside StoryQuest
        // leaves the pool empty and leads to the villain below.
        const int s = lm.storylevel;
        if (s >= 0 && static_cast<size_t>(s) < lm.StoryQuest.size())
            if (GameObject* quest = lm.StoryQuest[s].get()) {
                std::vector<CharacterDamage*> found;
                quest->GetComponentsInChildren(found, false);
                for (CharacterDamage* c : found)
                    if (alive(*c)) addUnique(pool, c);
            }
        if (pool.empty())
            if (GameObject* villain = lm.secBadBoy.get())
                if (auto* c = villain->GetComponent<CharacterDamage>(); c && alive(*c)) pool.push_back(c);
    } else {
        for (const Ref<CharacterDamage>& r : remembered_) addUnique(pool, r.get());
        // NPCs the level brings in later (spawners) stand anywhere in the scene.
        for (CharacterDamage* c : sceneNpcs()) addUnique(pool, c);
        // Filtering comes after both sources are merged, so a remembered NPC that is still
        // inactive is dropped now but can qualify on a later call.
        std::erase_if(pool, [&](CharacterDamage* c) { return !alive(*c) || !objectiveOpen(lm, c->gameObject().name); });
    }
    // The stable sort keeps equally distant NPCs in pool order, remembered ones ahead of those
    // found only in the scene.
    std::stable_sort(pool.begin(), pool.end(), [&](CharacterDamage* a, CharacterDamage* b) {
        return distance(a->transform().position(), from) < distance(b->transform().position(), from);
    });
    return pool;
}

std::vector<CharacterDamage*> TargetFinder::sceneNpcs() const {
    // The flag forces the first walk, since a scene edit count of 0 would match the initial
    // sceneEdits_. Inactive NPCs are cached too: switching an object on is not among the edits
    // that trigger a new walk, so activity has to be tested on every call below.
    if (!sceneWalked_ || sceneEdits_ != rt_.sceneEdits()) {
        sceneWalked_ = true;
        sceneEdits_ = rt_.sceneEdits();
        scene_.clear();
        for (CharacterDamage* c : rt_.FindObjectsOfType<CharacterDamage>(true)) scene_.emplace_back(c);
    }
    // A destroyed NPC's reference reads null.
    std::vector<CharacterDamage*> out;
    out.reserve(scene_.size());
    for (const Ref<CharacterDamage>& r : scene_)
        if (CharacterDamage* c = r.get(); c && c->gameObject().activeInHierarchy()) out.push_back(c);
    return out;
}

std::vector<TargetFinder::AimPoint> TargetFinder::aimPoints(const CharacterDamage& npc) {
    std::vector<LocationDamage*> parts;
    npc.gameObject().GetComponentsInChildren(parts, false);
    std::vector<AimPoint> out;
    for (LocationDamage* p : parts) {
        // A part qualifies only if it is tagged Flesh, is active and has an enabled collider that
        // is not a trigger; an NPC with no such part yields an empty list.
        if (!p->gameObject().CompareTag("Flesh") || !p->isActiveAndEnabled()) continue;
        auto* col = p->GetComponent<Collider>();
        if (!col || !col->enabled() || col->isTrigger) continue;
        out.push_back({p, col->bounds().center});
    }
    // Parts of equal rank, such as two legs, keep the order in which the hierarchy gave them.
    std::stable_sort(out.begin(), out.end(), [](const AimPoint& a, const AimPoint& b) {
        return preference(a.part->bodyPart) < preference(b.part->bodyPart);
    });
    return out;
}

CharacterDamage* TargetFinder::npcOf(GameObject* struck) {
    if (!struck) return nullptr;
    // The part's own link to its NPC goes first; the search up the parents serves parts without a
    // link and objects that are not body parts.
    if (auto* part = struck->GetComponent<LocationDamage>())
        if (CharacterDamage* cd = part->characterDamage()) return cd;
    return struck->GetComponentInParent<CharacterDamage>();
}

GameObject* TargetFinder::wouldStrike(const WeaponController& weapon) {
    Runtime& rt = weapon.runtime();
    // Stays null when the weapon has no player controller; then only the PlayerWalker test below
    // keeps the ray from stopping at the player.
    const GameObject* shooter = nullptr;
    if (PlayerController* p = weapon.playerController()) shooter = p->gameObject().root();
    auto hits = Physics::RaycastAll(rt, weapon.aimOrigin(), weapon.aimDirection(), weapon.range,
                                    static_cast<uint32_t>(weapon.layerMask));
    // The loop returns the first hit it does not skip, so the hits must be in order of distance or
    // a target behind a wall could be reported.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& h : hits) {
        if (!h.gameObject) continue;
        if (shooter && h.gameObject->root() == shooter) continue;
        if (h.gameObject->GetComponentInParent<PlayerWalker>()) continue;
        return h.gameObject;
    }
    return nullptr;
}

std::string TargetFinder::describe(const GameObject* o) {
    if (!o) return "nothing";
    std::string s = o->name;
    // Two levels are enough to tell a body part ("Courier/Head") or a wall ("Block3/Wall").
    if (const GameObject* p = o->parent()) s = p->name + "/" + s;
    return s;
}

}  // namespace scope
