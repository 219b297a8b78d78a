#pragma once
// Keeps spawned copies of templates for reuse: returned objects wait, inactive, under the
// pool's transform. One pool per scene (the static instance).
#include <map>
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class ObjectPool : public Behaviour {
    SCOPE_COMPONENT(ObjectPool, Behaviour)
public:
    static inline Ref<ObjectPool> instance;

    static void describe(TypeBuilder<ObjectPool>& t);
    void Awake() override;
    void OnDestroy() override;

    // A copy of the template at that place: a waiting one if there is one, else a new one.
    GameObject* Take(const PrefabRef& prefab, Vec3 position, Quat rotation);
    // Parks the object under the pool, inactive.
    void Return(GameObject* object);
    int waiting() const;

private:
    std::map<std::string, std::vector<Ref<GameObject>>> waiting_;
    std::map<uint64_t, std::string> origin_;  // object handle (slot, generation) -> template name
};

}  // namespace scope
