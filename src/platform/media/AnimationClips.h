#pragma once
// Named clips played on one object (panels that slide in and out). Time runs on game time.
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

struct ClipInfo {
    std::string name;
    float length = 0.5f;  // seconds
    Vec3 fromOffset;      // position offset at the clip's start, reference pixels or metres
    Vec3 toOffset;        // offset at the clip's end
    static void describeRecord(RecordBuilder<ClipInfo>& r) {
        r.field("name", &ClipInfo::name).field("length", &ClipInfo::length);
        r.field("fromOffset", &ClipInfo::fromOffset).field("toOffset", &ClipInfo::toOffset);
    }
};

class AnimationClips : public Component {
    SCOPE_COMPONENT(AnimationClips, Component)
public:
    std::vector<ClipInfo> clips;
    std::string playOnEnable;

    static void describe(TypeBuilder<AnimationClips>& t) {
        t.field("clips", &AnimationClips::clips).field("playOnEnable", &AnimationClips::playOnEnable);
        t.op("Play", &AnimationClips::PlayClip);
    }

    void OnEnable() override {
        if (!playOnEnable.empty()) Play(playOnEnable);
    }
    void Update() override;

    // Starts the clip; false when there is no clip of that name.
    bool Play(const std::string& name);
    void PlayClip(std::string name) { Play(name); }
    bool isPlaying() const { return current_ >= 0; }
    bool isPlaying(const std::string& name) const { return current_ >= 0 && clips[current_].name == name; }
    const std::string& lastPlayed() const { return last_; }
    // 0..1 through the current (or last) clip.
    float progress() const { return progress_; }
    Vec3 offset() const;

private:
    int current_ = -1;
    int lastIndex_ = -1;
    float time_ = 0, progress_ = 0;
    std::string last_;
};

}  // namespace scope
