/*
 * Advances the timeline clock and announces its end, code listeners before bindings.
 */
#include "platform/media/TimelinePlayer.h"

namespace scope {
SCOPE_REGISTER(TimelinePlayer);

void TimelinePlayer::Update() {
    if (!playing_) return;
    time_ += runtime().time().deltaTime;
    if (time_ >= duration) Stop();
}

void TimelinePlayer::Stop() {
    bool was = playing_;
    playing_ = false;
    time_ = 0;
    if (!was) return;
    Ref<TimelinePlayer> self(this);
    // Iterates a copy, so a listener may change the list; self notices when one destroys the
    // player.
    auto listeners = stopped;
    for (auto& f : listeners) {
        if (!self) return;
        f(*this);
    }
    if (self) invokeAll(onStopped, this);
}

}  // namespace scope
