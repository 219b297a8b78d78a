#include "kit/ShotLogger.h"

#include <memory>

#include "kit/KitHooks.h"
#include "platform/colliders/RaycastHit.h"

namespace scope {
SCOPE_REGISTER(ShotLogger);

void ShotLogger::describe(TypeBuilder<ShotLogger>& t) { t.field("prefix", &ShotLogger::prefix); }

void ShotLogger::OnEnable() {
    if (installed_) return;
    installed_ = true;
    // Wraps whatever the slot held; once this logger is gone the wrapper only passes hits on.
    Ref<ShotLogger> self(this);
    auto previous = std::make_shared<std::function<void(const ShotHit&)>>(KitHooks::shotHit);
    KitHooks::shotHit = [self, previous](const ShotHit& hit) {
        if (ShotLogger* l = self.get(); l && l->isActiveAndEnabled() && hit.hit.gameObject)
            l->runtime().log().Log(l->prefix + hit.hit.gameObject->name);
        if (*previous) (*previous)(hit);
    };
}

}  // namespace scope
