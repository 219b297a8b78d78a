#include "kit/ShotLogger.h"

#include <memory>

#include "kit/KitHooks.h"
#include "platform/colliders/RaycastHit.h"

namespace scope {
SCOPE_REGISTER(ShotLogger);

void ShotLogger::describe(TypeBuilder<ShotLogger>& t) { t.field("prefix", &ShotLogger::prefix); }

void ShotLogger::OnEnable() {
    if (subscription_) return;
    Ref<ShotLogger> self(this);
    // First, so the line comes before whatever the game does with the hit.
    subscription_ = KitHooks::shotHit.connectFirst([self](const ShotHit& hit) {
        if (ShotLogger* l = self.get(); l && l->isActiveAndEnabled() && hit.hit.gameObject)
            l->runtime().log().Log(l->prefix + hit.hit.gameObject->name);
    });
}

void ShotLogger::OnDestroy() {
    if (subscription_) KitHooks::shotHit.disconnect(subscription_);
}

}  // namespace scope
