#pragma once
// A cutscene's camera work and subtitles, all scene data: a list of shots, in each of which
// the camera glides from one point to another while it looks at a person (or a fixed point)
// and its lens zooms from one field of view to another, and a list of subtitles, each shown
// between two times. Time runs from the moment the object comes on, in game time, or follows
// a timeline player's clock when one is named, so the skip buttons of a timed cutscene jump
// the camera work and the subtitles with it.
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class Camera;
class Text;
class TimelinePlayer;

class CameraTrack : public Behaviour {
    SCOPE_COMPONENT(CameraTrack, Behaviour)
public:
    struct Shot {
        float start = 0;          // seconds into the cutscene
        float duration = 1;       // seconds the glide takes; the camera then holds
        Vec3 from, to;            // where the camera glides, metres
        Ref<GameObject> subject;  // who the shot looks at; none: `lookAt`
        Vec3 lookAt;              // the point looked at without a subject
        float lookHeight = 1.55f; // metres above the subject's feet: the face
        bool follow = false;      // `from` and `to` are offsets from the subject (a walker stays in frame)
        float fovFrom = 50, fovTo = 50;  // degrees, vertical
        static void describeRecord(RecordBuilder<Shot>& r);
    };
    struct Subtitle {
        float start = 0, end = 0;  // seconds into the cutscene
        std::string text;
        static void describeRecord(RecordBuilder<Subtitle>& r);
    };

    Ref<Camera> camera;           // the camera moved; the first on this object or below if unset
    Ref<Text> caption;            // the subtitle label; its object is shown only while one runs
    Ref<TimelinePlayer> clock;    // the cutscene's own clock, if it has one
    std::vector<Shot> shots;      // in order of start
    std::vector<Subtitle> subtitles;

    static void describe(TypeBuilder<CameraTrack>& t);
    void OnEnable() override;
    void Update() override;

    // Seconds into the cutscene now.
    double elapsed() const;
    // The shot running at `t` seconds, or nullptr before the first.
    const Shot* shotAt(double t) const;

private:
    void frame(double t);
    double enabledAt_ = 0;
};

}  // namespace scope
