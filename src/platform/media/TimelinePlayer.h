#pragma once
// Plays a timeline of a fixed duration on game time; its current time can be set (skip
// buttons jump through it) and it announces when it stops at its end.
#include <functional>
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"

namespace scope {

class TimelinePlayer : public Component {
    SCOPE_COMPONENT(TimelinePlayer, Component)
public:
    double duration = 10;  // seconds
    bool playOnAwake = true;
    std::vector<Binding> onStopped;

    static void describe(TypeBuilder<TimelinePlayer>& t) {
        t.field("duration", &TimelinePlayer::duration).unit("s").atLeast(0)
            .field("playOnAwake", &TimelinePlayer::playOnAwake);
        t.field("onStopped", &TimelinePlayer::onStopped);
        t.op("Play", &TimelinePlayer::Play).op("Stop", &TimelinePlayer::Stop).op("Pause", &TimelinePlayer::Pause);
        t.op("SetTime", &TimelinePlayer::SetTime);
    }

    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void Update() override;

    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    // Stops and rewinds; announces the stop like reaching the end does.
    void Stop();
    void SetTime(float seconds) { time_ = seconds; }
    double time() const { return time_; }
    bool isPlaying() const { return playing_; }

    // Code listeners of the stopped event (the mission controller's cutscene ends).
    std::vector<std::function<void(TimelinePlayer&)>> stopped;

private:
    double time_ = 0;
    bool playing_ = false;
};

}  // namespace scope
