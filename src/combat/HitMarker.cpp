/*
 * Turns new shots into a timed HUD marker by polling the weapon's shot count. Start takes the
 * current count as the baseline; Update compares against it, colours the marker by body part and
 * calls that part's bindings. Without a marker Update returns early, so the bindings stay silent
 * too.
 */
#include "combat/HitMarker.h"

#include "combat/LocationDamage.h"
#include "kit/WeaponController.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(HitMarker);

void HitMarker::describe(TypeBuilder<HitMarker>& t) {
    t.field("marker", &HitMarker::marker).field("showSeconds", &HitMarker::showSeconds).unit("s").atLeast(0);
    t.field("bodyColor", &HitMarker::bodyColor).field("headColor", &HitMarker::headColor);
    t.field("onHeadHit", &HitMarker::onHeadHit).field("onNeckHit", &HitMarker::onNeckHit)
        .field("onLegHit", &HitMarker::onLegHit);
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
    // Several shots between two updates give one marker, judged by the last hit.
    if (w && w->shotsFired() != shots_) {
        shots_ = w->shotsFired();
        const auto& hit = w->lastHit();
        GameObject* struck = hit ? hit->hit.gameObject : nullptr;
        // Flesh without a LocationDamage still shows the marker, in bodyColor, but calls no
        // binding.
        if (struck && struck->CompareTag("Flesh")) {
            auto* part = struck->GetComponent<LocationDamage>();
            bool head = part && part->bodyPart == LocationDamage::BodyPart::Head;
            m->color = head ? headColor : bodyColor;
            // Restarts the time, never adds to it: a hit with 0.1 s left shows the default 0.35 s
            // again.
            left_ = showSeconds;
            if (part) {
                using Part = LocationDamage::BodyPart;
                if (head) invokeAll(onHeadHit, this);
                else if (part->bodyPart == Part::Neck) invokeAll(onNeckHit, this);
                else if (part->bodyPart == Part::Leg) invokeAll(onLegHit, this);
            }
        }
    }
    bool show = left_ > 0;
    if (m->gameObject().activeSelf() != show) m->gameObject().SetActive(show);
}

}  // namespace scope
