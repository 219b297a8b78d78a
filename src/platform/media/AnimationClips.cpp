/*
 * Plays one named clip at a time by moving a progress value from 0 to 1, from which offset()
 * blends the clip's two positions.
 */
#include "platform/media/AnimationClips.h"

namespace scope {
SCOPE_REGISTER(AnimationClips);

bool AnimationClips::Play(const std::string& name) {
    // With duplicate names the first clip wins; an unknown name leaves the running clip untouched.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            current_ = lastIndex_ = static_cast<int>(i);
            time_ = 0;
            progress_ = 0;
            last_ = name;
            return true;
        }
    return false;
}

void AnimationClips::Update() {
    if (current_ < 0) return;
    time_ += runtime().time().deltaTime;
    float len = clips[current_].length;
    // After 0.1 s a 0.5 s clip is at 0.2; a clip of zero length finishes on its first update.
    progress_ = len > 0 ? std::min(1.0f, time_ / len) : 1.0f;
    if (progress_ >= 1.0f) current_ = -1;
}

Vec3 AnimationClips::offset() const {
    // lastIndex_ survives the clip's end, so a finished clip keeps its end offset instead of
    // snapping back.
    if (lastIndex_ < 0) return {};
    const ClipInfo& c = clips[lastIndex_];
    return lerp(c.fromOffset, c.toOffset, progress_);
}

}  // namespace scope
