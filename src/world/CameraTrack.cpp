/*
 * Plays a cutscene by computing the camera pose, lens and caption afresh from one time value.
 * OnEnable notes the start and draws time 0, then Update passes elapsed() to frame(), which asks
 * shotAt() for the shot. Since nothing is accumulated between frames, the time may jump either way
 * and the picture follows.
 */
#include "world/CameraTrack.h"

#include <algorithm>

#include "platform/media/Camera.h"
#include "platform/media/TimelinePlayer.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(CameraTrack);

void CameraTrack::Shot::describeRecord(RecordBuilder<Shot>& r) {
    r.field("start", &Shot::start).unit("s").atLeast(0).field("duration", &Shot::duration).unit("s").atLeast(0);
    r.field("from", &Shot::from).unit("m").field("to", &Shot::to).unit("m");
    r.field("subject", &Shot::subject).field("lookAt", &Shot::lookAt).unit("m");
    r.field("lookHeight", &Shot::lookHeight).unit("m").field("follow", &Shot::follow);
    r.field("fovFrom", &Shot::fovFrom).unit("degrees").range(1, 179).field("fovTo", &Shot::fovTo).unit("degrees").range(1, 179);
}

void CameraTrack::Subtitle::describeRecord(RecordBuilder<Subtitle>& r) {
    r.field("start", &Subtitle::start).unit("s").atLeast(0).field("end", &Subtitle::end).unit("s").atLeast(0);
    r.field("text", &Subtitle::text);
}

void CameraTrack::describe(TypeBuilder<CameraTrack>& t) {
    t.field("camera", &CameraTrack::camera).field("caption", &CameraTrack::caption).field("clock", &CameraTrack::clock);
    t.field("shots", &CameraTrack::shots).field("subtitles", &CameraTrack::subtitles);
}

void CameraTrack::OnEnable() {
    enabledAt_ = runtime().time().time;
    if (!camera) camera = GetComponentInChildren<Camera>(true);
    // The first frame already shows the opening shot and its subtitle.
    frame(0);
}

double CameraTrack::elapsed() const {
    if (const TimelinePlayer* c = clock.get()) return c->time();
    return runtime().time().time - enabledAt_;
}

// The last started shot in the list wins, so the shots must be in order of start. A shot's
// duration is not tested here: a finished one stays on until the next begins. The small tolerance
// lets a start that rounding puts just above `t` still count.
const CameraTrack::Shot* CameraTrack::shotAt(double t) const {
    const Shot* on = nullptr;
    for (const Shot& s : shots)
        if (s.start <= t + 1e-6) on = &s;
    return on;
}

void CameraTrack::Update() { frame(elapsed()); }

void CameraTrack::frame(double t) {
    if (const Shot* s = shotAt(t); s && camera) {
        // A zero duration would divide by zero, so such a shot stands at its end point at once.
        const float along = s->duration > 0 ? std::clamp(static_cast<float>((t - s->start) / s->duration), 0.0f, 1.0f) : 1.0f;
        // Eased in and out, as a camera operator starts and stops a move.
        const float k = along * along * (3 - 2 * along);
        const GameObject* who = s->subject.get();
        // Without follow, or without a subject, the base is the origin, so `from` and `to` are
        // world positions.
        const Vec3 base = who && s->follow ? who->transform().position() : Vec3{};
        const Vec3 look = who ? who->transform().position() + Vec3::up() * s->lookHeight : s->lookAt;
        Transform& cam = camera->gameObject().transform();
        cam.setPosition(base + s->from + (s->to - s->from) * k);
        // Aimed after the move, so the view direction is taken from this frame's position.
        cam.LookAt(look);
        camera->fieldOfView = s->fovFrom + (s->fovTo - s->fovFrom) * k;
    }
    if (Text* label = caption.get()) {
        // If subtitles overlap, the later one in the list is shown. The end is exclusive, so
        // back-to-back lines change over without a gap.
        const Subtitle* now = nullptr;
        for (const Subtitle& s : subtitles)
            if (t + 1e-6 >= s.start && t < s.end) now = &s;
        if (now && label->text != now->text) label->text = now->text;
        if (label->gameObject().activeSelf() != (now != nullptr)) label->gameObject().SetActive(now != nullptr);
    }
}

}  // namespace scope
