#pragma once
// The scene's live NPCs. Controllers register when enabled; the game unregisters an NPC when
// it dies.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class NpcController;

class NpcRegistry : public Behaviour {
    SCOPE_COMPONENT(NpcRegistry, Behaviour)
public:
    static void describe(TypeBuilder<NpcRegistry>& t);

    void Register(NpcController* npc);    // idempotent
    void Unregister(NpcController* npc);  // unknown NPCs are ignored
    bool contains(const NpcController* npc) const;
    // Live NPCs (gone ones are dropped on each call).
    std::vector<NpcController*> npcs() const;
    int count() const { return static_cast<int>(npcs().size()); }

    // The scene's registry, or nullptr.
    static NpcRegistry* find(Runtime& rt);

private:
    std::vector<Ref<NpcController>> npcs_;
};

}  // namespace scope
