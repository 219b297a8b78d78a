/*
 * Turns changes in the car's animator state and path mover into one-shot sounds, by comparing each
 * frame with the values kept from the one before.
 */
#include "world/CarSounds.h"

#include <algorithm>

#include "kit/PathMover.h"
#include "platform/media/Animator.h"

namespace scope {
SCOPE_REGISTER(CarSounds);

void CarSounds::describe(TypeBuilder<CarSounds>& t) {
    t.field("doorSound", &CarSounds::doorSound).field("hornSound", &CarSounds::hornSound);
    t.field("volume", &CarSounds::volume).range(0, 1).field("range", &CarSounds::range).unit("m").atLeast(0);
}

// Forgets the comparison on every enable, so a change made while the object was off is not heard.
void CarSounds::OnEnable() { seen_ = false; }

void CarSounds::Update() {
    auto* animator = GetComponentInChildren<Animator>(true);
    auto* mover = GetComponent<PathMover>();
    // Without an animator the state compares equal to itself, so no door sound plays.
    const std::string& state = animator ? animator->state() : doorState_;
    bool moving = mover && mover->moving();
    // What the car was doing when it came on is where it starts, not a change to be heard.
    if (seen_) {
        if (state != doorState_ && (state == "DoorOpen" || state == "DoorClose")) play(doorSound);
        // Only the step from still to moving sounds the horn; stopping is silent.
        if (moving && !moving_) play(hornSound);
    }
    doorState_ = state;
    moving_ = moving;
    seen_ = true;
}

void CarSounds::play(const AudioClipRef& clip) {
    if (clip.empty()) return;
    runtime().audio().play({clip.name, std::clamp(volume, 0.0f, 1.0f), 1, true, transform().position(), 0,
                            gameObject().name, SoundPriority::Effect, range});
}

}  // namespace scope
