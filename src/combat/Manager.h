#pragma once
// Sits on an NPC's root (and on any other object that must reach mission control) and names
// the level's game manager object, which carries the in-level controller.
#include "mission/CombatParts.h"
#include "platform/Runtime.h"

namespace scope {

class Manager : public Behaviour, public GameManagerLink {
    SCOPE_COMPONENT(Manager, Behaviour)
public:
    Ref<GameObject> gameManager;

    static void describe(TypeBuilder<Manager>& t) { t.field("gameManager", &Manager::gameManager); }
    GameObject* gameManagerObject() const override { return gameManager.get(); }
};

}  // namespace scope
