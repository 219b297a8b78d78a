#pragma once
// Spawns NPCs from a template at spawn points, keeping at most maxAlive of them alive.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class NpcController;

class NpcSpawner : public Behaviour {
    SCOPE_COMPONENT(NpcSpawner, Behaviour)
public:
    PrefabRef npcTemplate;
    std::vector<Ref<GameObject>> spawnPoints;  // used in turn; the spawner's own place if empty
    int maxAlive = 3;
    int spawnLimit = 0;       // total spawns allowed; 0: no limit
    float spawnInterval = 5;  // seconds of game time between automatic spawns
    bool autoSpawn = false;

    static void describe(TypeBuilder<NpcSpawner>& t);
    void Update() override;

    // Spawns one NPC now if the limits allow it.
    void Spawn();
    // The NPC no longer counts (it died).
    void Unregister(NpcController* npc);
    int aliveCount() const;
    int spawnedCount() const { return spawned_; }

private:
    std::vector<Ref<NpcController>> alive_;
    int spawned_ = 0;
    size_t nextPoint_ = 0;
    double nextSpawn_ = 0;
};

}  // namespace scope
