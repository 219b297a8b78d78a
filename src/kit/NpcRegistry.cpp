/*
 * Lists NPCs through Refs that turn empty once their object is gone. Register refuses null and
 * duplicates; Unregister erases empty entries along with the one named, while npcs() merely skips
 * them.
 */
#include "kit/NpcRegistry.h"

#include <algorithm>

#include "kit/NpcController.h"

namespace scope {
SCOPE_REGISTER(NpcRegistry);

void NpcRegistry::describe(TypeBuilder<NpcRegistry>&) {}

void NpcRegistry::Register(NpcController* npc) {
    if (!npc || contains(npc)) return;
    npcs_.emplace_back(npc);
}

void NpcRegistry::Unregister(NpcController* npc) {
    std::erase_if(npcs_, [npc](const Ref<NpcController>& r) { return !r || r.get() == npc; });
}

bool NpcRegistry::contains(const NpcController* npc) const {
    return std::any_of(npcs_.begin(), npcs_.end(), [npc](const Ref<NpcController>& r) { return r.get() == npc; });
}

std::vector<NpcController*> NpcRegistry::npcs() const {
    // The result is a separate list, so a caller may register or unregister NPCs while walking it.
    std::vector<NpcController*> out;
    for (const auto& r : npcs_)
        if (NpcController* n = r.get()) out.push_back(n);
    return out;
}

NpcRegistry* NpcRegistry::find(Runtime& rt) { return rt.FindObjectOfType<NpcRegistry>(true); }

}  // namespace scope
