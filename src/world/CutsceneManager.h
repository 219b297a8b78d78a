#pragma once
// A camera fly-in towards a mission's actor: StartCutscene shows the camera at the mission's
// starting point, flies it towards the actor for `time` - 0.5 s, holds it still for 1 s and
// hides it again (all in game time). The HUD hides while it shows.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class CutsceneManager : public Behaviour {
    SCOPE_COMPONENT(CutsceneManager, Behaviour)
public:
    // One mission's fly-in.
    struct Scenes {
        Ref<GameObject> actor;         // looked at and flown towards
        Ref<GameObject> initialPoint;  // where the camera starts
        static void describeRecord(RecordBuilder<Scenes>& r) {
            r.field("actor", &Scenes::actor).field("initialPoint", &Scenes::initialPoint);
        }
    };

    // Seconds of game time the camera holds still before it hides.
    static constexpr double kHoldSeconds = 1.0;
    // Seconds of the requested time that are not flown.
    static constexpr double kFlightShortfall = 0.5;

    bool started = false;  // flying
    int questNo = 0;       // entry of `scene` being played
    float speed = 0;       // scene-set; metres per second of game time
    std::vector<Scenes> scene;  // scene-set; one entry per mission index

    static void describe(TypeBuilder<CutsceneManager>& t);
    // While the fly-in shows, the view is not the player's: no HUD over it.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Plays the fly-in of mission `quest` lasting `time` seconds of game time.
    void StartCutscene(int quest, float time);

private:
    Routine startScene(float time);
};

}  // namespace scope
