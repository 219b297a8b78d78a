/*
 * Finds combat types by name in the type registry, picks matching components off scene objects and
 * reads or writes their fields as JSON values. applySpecialAttack relies on hitPoints to choose
 * the NPCs before it walks their objects for body parts, and levelManagerFor builds on
 * managedGameManager. A type, component or field that cannot be found ends the lookup with false,
 * 0 or nullptr.
 */
#include "mission/CombatLink.h"

#include "kit/NpcController.h"
#include "mission/level_manager.h"

namespace scope {

namespace {

// Plain values need nothing of a scene; anything that would is refused.
class ValuesOnly : public LoadContext {
public:
    // The FieldError thrown here is caught in setField, so a value that needs a scene object
    // becomes a log line and a false result.
    GameObject* resolveObject(const std::string& path) override {
        throw FieldError("no scene to resolve \"" + path + "\" in");
    }
    Component* resolveComponent(const std::string& path, const TypeInfo&) override {
        throw FieldError("no scene to resolve \"" + path + "\" in");
    }
    std::shared_ptr<const Prefab> resolvePrefab(const std::string& name) override {
        throw FieldError("no templates to resolve \"" + name + "\" in");
    }
    void checkAsset(std::string_view, const std::string&) override {}
};

const TypeInfo* typeNamed(const char* name) { return TypeRegistry::instance().find(name); }

// Looks at this object alone, not its children, and returns the first match in component order;
// isA also accepts derived types.
Component* componentOf(const GameObject& o, const TypeInfo& type) {
    for (const auto& c : o.components())
        if (c->type().isA(type)) return c.get();
    return nullptr;
}

// Sets one described field; false (logged) when the type does not take that value.
bool setField(Runtime& rt, Component& c, const char* field, const json& value) {
    const FieldInfo* f = c.type().field(field);
    if (!f) {
        rt.log().Log("Special attack: " + c.type().name + " has no field " + field);
        return false;
    }
    ValuesOnly ctx;
    try {
        f->set(&c, value, ctx);
        return true;
    } catch (const FieldError& e) {
        rt.log().Log("Special attack: " + c.type().name + "." + field + ": " + e.what());
        return false;
    }
}

// An inactive object ends the walk for its whole subtree, so body parts below it are not
// collected. An object's own components come before those of its children.
void collectBelow(const GameObject& o, const TypeInfo& type, std::vector<Component*>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (c->type().isA(type)) out.push_back(c.get());
    for (const GameObject* child : o.children()) collectBelow(*child, type, out);
}

}  // namespace

bool CombatLink::hitPoints(const NpcController& npc, float& out) {
    const TypeInfo* damageType = typeNamed("CharacterDamage");
    if (!damageType) return false;
    Component* damage = npc.characterDamage.get();
    // The NPC's own reference wins if it has the right type; otherwise the first match on the
    // NPC's object is used.
    if (!damage || !damage->type().isA(*damageType)) damage = componentOf(npc.gameObject(), *damageType);
    if (!damage) return false;
    const FieldInfo* f = damage->type().field("hitPoints");
    if (!f) return false;
    const json v = f->get(damage);
    // On this and the earlier failures `out` keeps the value the caller gave it.
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

int CombatLink::applySpecialAttack(Runtime& rt) {
    const TypeInfo* partType = typeNamed("LocationDamage");
    if (!partType) return 0;  // a scene without combat behaviours has nothing to change
    int changed = 0;
    for (NpcController* npc : rt.FindObjectsOfType<NpcController>()) {
        float hp = 0;
        // Exactly 1 hit point is skipped while 1.5 passes; an NPC whose hit points cannot be read
        // is skipped too.
        if (!hitPoints(*npc, hp) || hp <= 1) continue;
        std::vector<Component*> parts;
        collectBelow(npc->gameObject(), *partType, parts);
        for (Component* part : parts) {
            // The four fields are set independently: if one is refused, the others still go
            // through.
            setField(rt, *part, "specialAttack", true);
            setField(rt, *part, "sloMoKillChance", 1.0);
            setField(rt, *part, "bodyPart", "Head");
            setField(rt, *part, "damageMultiplier", 100.0);
            ++changed;
        }
    }
    return changed;
}

GameObject* CombatLink::managedGameManager(GameObject& holder) {
    const TypeInfo* managerType = typeNamed("Manager");
    if (!managerType) return nullptr;
    Component* manager = componentOf(holder, *managerType);
    if (!manager) return nullptr;
    const FieldInfo* f = manager->type().field("gameManager");
    if (!f) return nullptr;
    // The field is read as a scene path, which FindPath turns back into an object; a value that is
    // not a string gives nullptr.
    const json path = f->get(manager);
    if (!path.is_string()) return nullptr;
    return holder.runtime().FindPath(path.get<std::string>());
}

LevelManager* CombatLink::levelManagerFor(GameObject& holder) {
    GameObject* gm = managedGameManager(holder);
    return gm ? gm->GetComponent<LevelManager>() : nullptr;
}

}  // namespace scope
