/*
 * Adds bonus time to the level manager found in Start, then schedules its own object's removal.
 */
#include "combat/TimePickup.h"

#include "mission/level_manager.h"
#include "platform/media/AudioSource.h"

namespace scope {
SCOPE_REGISTER(TimePickup);

void TimePickup::Start() { levelManager = runtime().FindObjectOfType<LevelManager>(); }

void TimePickup::PickUp() {
    if (LevelManager* lm = levelManager.get()) {
        lm->timeLeft += kBonusSeconds;
        if (!PickupSound.empty()) {
            if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(PickupSound, 1.0f);
            else PlayClipAtPoint(runtime(), PickupSound, transform().position());
        }
    }
    // Outside the check above: without a level manager the object still goes, with no bonus or
    // sound.
    runtime().Destroy(&gameObject(), destroyDelay);
}

}  // namespace scope
