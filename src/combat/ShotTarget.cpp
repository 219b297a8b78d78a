/*
 * While enabled, climbs from the struck object through its parents and runs the bindings once if
 * it meets its own transform.
 */
#include "combat/ShotTarget.h"

#include "kit/KitHooks.h"

namespace scope {
SCOPE_REGISTER(ShotTarget);

void ShotTarget::OnEnable() {
    hooks_.add(KitHooks::shotHit, [this](const ShotHit& shot) {
        const GameObject* struck = shot.hit.gameObject;
        for (const Transform* t = struck ? &struck->transform() : nullptr; t; t = t->parent())
            if (t == &transform()) {
                invokeAll(onShot, this, shot.damage);
                return;
            }
    });
}

}  // namespace scope
