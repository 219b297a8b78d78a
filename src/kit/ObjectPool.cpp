/*
 * Reuses objects instead of creating them anew. Take hands out a waiting object of the same prefab
 * name or instantiates one and notes its origin; Return deactivates it under the pool and uses
 * that note to choose its waiting list.
 */
#include "kit/ObjectPool.h"

#include "platform/Prefab.h"

namespace scope {
SCOPE_REGISTER(ObjectPool);

namespace {
// The generation tells apart objects that occupy the same slot in turn: slot 2 with generation 5
// gives 0x200000005.
uint64_t handleKey(const GameObject* o) { return (uint64_t(o->slot()) << 32) | o->generation(); }
}  // namespace

void ObjectPool::describe(TypeBuilder<ObjectPool>&) {}

void ObjectPool::Awake() { instance = this; }

void ObjectPool::OnDestroy() {
    // A pool that woke later may have taken over instance, and it must stay set.
    if (instance == this) instance = nullptr;
}

GameObject* ObjectPool::Take(const PrefabRef& prefab, Vec3 position, Quat rotation) {
    if (!prefab) return nullptr;
    auto& list = waiting_[prefab.prefab->name()];
    while (!list.empty()) {
        GameObject* o = list.back().get();
        list.pop_back();
        // The object was destroyed while parked; try the next.
        if (!o) continue;
        o->transform().SetParent(nullptr, true);
        // Placed before activation, so code that runs on activation sees the new position.
        o->transform().setPosition(position);
        o->transform().setRotation(rotation);
        o->SetActive(true);
        return o;
    }
    GameObject* o = runtime().Instantiate(prefab, position, rotation);
    if (o) origin_[handleKey(o)] = prefab.prefab->name();
    return o;
}

void ObjectPool::Return(GameObject* object) {
    if (!object) return;
    object->transform().SetParent(&transform(), true);
    object->SetActive(false);
    auto it = origin_.find(handleKey(object));
    // Objects the pool did not make are parked but never handed out again.
    if (it != origin_.end()) waiting_[it->second].emplace_back(object);
}

int ObjectPool::waiting() const {
    int n = 0;
    for (auto& [name, list] : waiting_)
        for (auto& r : list)
            if (r) ++n;
    return n;
}

}  // namespace scope
