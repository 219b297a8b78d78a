#pragma once
// A mission's marker that stands over its target, not over the pavement he has walked off:
// `height` metres above the first live NPC in the scene whose name is one of `targetNames`
// (only the mission played has its people awake). Until one is there (a target who arrives
// later) it keeps its place over the mission's area; when the one it marks dies it moves on
// to the next.
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class CharacterDamage;

class TargetMarker : public Behaviour {
    SCOPE_COMPONENT(TargetMarker, Behaviour)
public:
    std::vector<std::string> targetNames;  // scene-set: the names its targets go by
    // Metres from the target's feet to the marker's tip: just over his head. Seen from a
    // rooftop, a tip set higher points at the pavement behind him, or at whoever stands there.
    float height = 2.2f;

    static void describe(TypeBuilder<TargetMarker>& t);
    void Update() override;

    // The NPC it stands over; none while no target is in the scene.
    CharacterDamage* marked() const { return marked_.get(); }

private:
    bool live(const CharacterDamage* npc) const;
    CharacterDamage* firstLiveTarget() const;
    Ref<CharacterDamage> marked_;
    double nextSearch_ = -1;  // frame-clock seconds; a search while nobody is marked, four times a second
};

}  // namespace scope
