/*
 * Makes copies of a template, either on a timer from Update or by a direct call to Spawn, which
 * applies the limits in both cases. Live NPCs are held as weak entries in alive_, while spawned_
 * only grows, so a death frees a place under maxAlive but not under spawnLimit.
 */
#include "kit/NpcSpawner.h"

#include <algorithm>

#include "kit/NpcController.h"
#include "kit/NpcRegistry.h"

namespace scope {
SCOPE_REGISTER(NpcSpawner);

void NpcSpawner::describe(TypeBuilder<NpcSpawner>& t) {
    t.field("npcTemplate", &NpcSpawner::npcTemplate).field("spawnPoints", &NpcSpawner::spawnPoints);
    t.field("maxAlive", &NpcSpawner::maxAlive).atLeast(0)
        .field("spawnLimit", &NpcSpawner::spawnLimit).atLeast(0);
    t.field("spawnInterval", &NpcSpawner::spawnInterval).unit("s").atLeast(0)
        .field("autoSpawn", &NpcSpawner::autoSpawn);
    t.op("Spawn", &NpcSpawner::Spawn);
}

int NpcSpawner::aliveCount() const {
    return static_cast<int>(std::count_if(alive_.begin(), alive_.end(), [](const Ref<NpcController>& r) { return bool(r); }));
}

void NpcSpawner::Update() {
    if (!autoSpawn) return;
    double now = runtime().time().time;
    if (now < nextSpawn_) return;
    // Counted from now, so a long frame causes no burst of late spawns. A refused spawn also waits
    // a full interval.
    nextSpawn_ = now + spawnInterval;
    Spawn();
}

void NpcSpawner::Spawn() {
    std::erase_if(alive_, [](const Ref<NpcController>& r) { return !r; });
    if (!npcTemplate) {
        runtime().log().Log("NpcSpawner on " + gameObject().name + ": no NPC template to spawn");
        return;
    }
    if (aliveCount() >= maxAlive || (spawnLimit > 0 && spawned_ >= spawnLimit)) return;
    Transform* at = &transform();
    if (!spawnPoints.empty()) {
        // With 3 points, calls use 0, 1, 2, then 0 again; an empty entry falls back to the
        // spawner's own place.
        GameObject* p = spawnPoints[nextPoint_++ % spawnPoints.size()].get();
        if (p) at = &p->transform();
    }
    GameObject* o = runtime().Instantiate(npcTemplate, at->position(), at->rotation());
    if (!o) return;
    ++spawned_;
    if (auto* npc = o->GetComponentInChildren<NpcController>(true)) {
        npc->spawned = true;
        npc->spawner = this;
        alive_.emplace_back(npc);
    }
}

void NpcSpawner::Unregister(NpcController* npc) {
    // Clears out entries whose NPC is already gone as well.
    std::erase_if(alive_, [npc](const Ref<NpcController>& r) { return !r || r.get() == npc; });
}

}  // namespace scope
