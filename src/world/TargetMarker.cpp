#include "world/TargetMarker.h"

#include <algorithm>

#include "combat/CharacterDamage.h"
#include "kit/NpcController.h"

namespace scope {
SCOPE_REGISTER(TargetMarker);

namespace {
// Seconds between searches for a target, on the frame clock rather than game time: the
// statement and the briefing freeze the game, and the marker must find him for them too.
constexpr double kSearchInterval = 0.25;
}  // namespace

void TargetMarker::describe(TypeBuilder<TargetMarker>& t) {
    t.field("targetNames", &TargetMarker::targetNames)
        .field("height", &TargetMarker::height).unit("m");
}

bool TargetMarker::live(const CharacterDamage* npc) const {
    if (!npc || npc->isDead() || !npc->gameObject().activeInHierarchy()) return false;
    const std::string& name = npc->gameObject().name;
    return std::find(targetNames.begin(), targetNames.end(), name) != targetNames.end();
}

CharacterDamage* TargetMarker::firstLiveTarget() const {
    for (CharacterDamage* npc : runtime().FindObjectsOfType<CharacterDamage>())
        if (live(npc)) return npc;
    return nullptr;
}

void TargetMarker::Update() {
    const double now = runtime().time().unscaledTime;
    if (!live(marked_.get())) {
        marked_ = nullptr;
        if (now < nextSearch_) return;
        nextSearch_ = now + kSearchInterval;
        marked_ = firstLiveTarget();
        if (!marked_) return;
    }
    transform().setPosition(marked_->transform().position() + Vec3::up() * height);
}

}  // namespace scope
