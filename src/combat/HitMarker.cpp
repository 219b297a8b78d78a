#include "combat/HitMarker.h"

#include "combat/AchievementUI.h"
#include "combat/LocationDamage.h"
#include "kit/WeaponController.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(HitMarker);

void HitMarker::describe(TypeBuilder<HitMarker>& t) {
    t.field("marker", &HitMarker::marker).field("showSeconds", &HitMarker::showSeconds).unit("s").atLeast(0);
    t.field("bodyColor", &HitMarker::bodyColor).field("headColor", &HitMarker::headColor);
}

void HitMarker::Start() {
    if (WeaponController* w = WeaponController::instance.get()) shots_ = w->shotsFired();
    if (Text* m = marker.get()) m->gameObject().SetActive(false);
}

void HitMarker::Update() {
    Text* m = marker.get();
    if (!m) return;
    // Real time: the marker reads the same in the bullet camera's slow motion.
    left_ -= runtime().time().unscaledDeltaTime;
    WeaponController* w = WeaponController::instance.get();
    if (w && w->shotsFired() != shots_) {
        shots_ = w->shotsFired();
        const auto& hit = w->lastHit();
        GameObject* struck = hit ? hit->hit.gameObject : nullptr;
        if (struck && struck->CompareTag("Flesh")) {
            auto* part = struck->GetComponent<LocationDamage>();
            bool head = part && part->bodyPart == LocationDamage::BodyPart::Head;
            m->color = head ? headColor : bodyColor;
            left_ = showSeconds;
            const char* said = !part ? nullptr
                               : head ? "head"
                               : part->bodyPart == LocationDamage::BodyPart::Neck ? "neck"
                               : part->bodyPart == LocationDamage::BodyPart::Leg  ? "leg"
                                                                                  : nullptr;
            if (said)
                if (auto* banner = runtime().FindObjectOfType<AchievementUI>()) banner->shotAtBodyPart(said);
        }
    }
    bool show = left_ > 0;
    if (m->gameObject().activeSelf() != show) m->gameObject().SetActive(show);
}

}  // namespace scope
