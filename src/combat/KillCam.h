#pragma once
// "Watch the shot again", on the game manager beside the bullet camera: while a kill shot
// flies, every frame of it is kept (what the drawn camera saw, where the bullet was, the
// victim's pose, the sounds that started); the success popup's button then plays that flight
// back at its own pace or slowed down, with its sounds pitched to the pace (the shot, the
// bullet's flyby, the impact), and leaves a free camera orbiting the impact, turned by
// dragging a finger.
//
// Watching is only looking: the kept frames are played by a camera object of the kill cam's
// own over the level as the shot left it. The victim is played by a stand-in of the kill
// cam's own, a copy of his look posed as he stood while the bullet flew: by the time the
// replay plays he lies dead (a corpse switched in for him, or his own loose body), and that
// is hidden until the replayed bullet strikes. No stored value changes and the level hears of
// nothing; the popup and everything else the kill cam hid are put back when it closes.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class BulletCamShot;
class Camera;
class CharacterDamage;
class MeshRenderer;

class KillCam : public Behaviour {
    SCOPE_COMPONENT(KillCam, Behaviour)
public:
    // Playback speed of "slow" (the kept frames last this much longer; the flight itself
    // already slows near the target).
    static constexpr float kSlowRate = 0.25f;
    // Frames kept at most: two minutes at 60 frames a second, far past any flight.
    static constexpr size_t kMaxFrames = 7200;

    Ref<GameObject> watchButton;  // on the success popup; shown while a shot is kept
    Ref<GameObject> popup;        // the success popup, hidden while the shot plays
    Ref<GameObject> panel;        // the replay's own controls, shown while it plays
    float orbitDistance = 3.0f;   // metres from the impact to the orbit camera
    float orbitDegreesPerPixel = 0.3f;

    static void describe(TypeBuilder<KillCam>& t);

    void Update() override;
    void OnDisable() override;

    // The button ops: start watching (at the flight's own pace), play again normally or
    // slowed down, and close the replay.
    void watchShot();
    void playNormal();
    void playSlow();
    void closeShot();

    bool hasShot() const { return !frames_.empty(); }
    bool watching() const { return mode_ != Mode::Off; }
    bool orbiting() const { return mode_ == Mode::Orbit; }
    size_t keptFrames() const { return frames_.size(); }
    // What the orbit turns about.
    Vec3 orbitCentre() const { return impact_; }
    // The victim's stand-in while the replay plays (shown while the replayed bullet is on its
    // way), and the level's own victim as it lies now (hidden until then).
    GameObject* standIn() const { return standIn_.get(); }

private:
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    // A sound that started in a kept frame, as the player heard it.
    struct Heard {
        std::string clip;
        bool positional = false;
        Vec3 position;
        float volume = 1;  // before the master volume
        float pitch = 1;
    };
    struct Frame {
        float seconds = 0;  // real seconds the frame lasted
        Pose camera;
        float fieldOfView = 60;
        Pose bullet;
        bool bulletShown = false;
        int standing = -1;  // the victim's pose in standingPoses_ while the bullet flies; -1 struck
        std::vector<Heard> sounds;
    };
    // A drawn part of the victim, as the stand-in copies it.
    struct Look {
        Ref<GameObject> part;
        std::string name, mesh, material;
        Color color;
        float emission = 0;
        bool castShadows = true;
        Vec3 scale;  // in the world
    };
    struct Placed {
        Vec3 position;
        Quat rotation;
        bool operator==(const Placed&) const = default;
    };
    enum class Mode { Off, Flight, Orbit };

    void keep(BulletCamShot& shot);
    int keepStanding();
    void keepSounds(std::vector<Heard>& into);
    void hear(const Frame& f);
    void startFlyby();
    void startTrack(BulletCamShot& shot);
    void play(float rate);
    void advance(float seconds);
    void show(const Frame& f);
    void orbit();
    void placeOrbit();
    void makeStandIn();
    void showStandIn(int standing);
    void stopWatching();

    // What is kept of the last shot.
    std::vector<Frame> frames_;
    Ref<GameObject> victim_;
    Ref<CharacterDamage> victimDamage_;
    Ref<GameObject> corpse_;  // switched in for the victim at the kill, when it is
    std::vector<Look> looks_;  // the victim's drawn parts when the shot left
    // The victim's poses while the bullet flew, each once: a frozen victim has one. World
    // placements, in the order of looks_.
    std::vector<std::vector<Placed>> standingPoses_;
    Vec3 impact_{};  // the orbit's centre
    bool wasFlying_ = false;
    bool keeping_ = false;
    Color bulletColor_{0.78f, 0.62f, 0.25f, 1};
    Vec3 bulletScale_{0.05f, 0.12f, 0.05f};
    // The flying bullet's own loop (its flyby): the replay's bullet plays it, so its start is
    // not kept as a frame's sound.
    struct Loop {
        AudioClipRef clip;
        float volume = 1, pitch = 1, maxDistance = 200;
        bool spatial = false;
        std::string source;  // the flying bullet's name, as the sound log has it
    } flyby_;
    uint64_t heardMark_ = 0;  // the sound log's count when the last frame's sounds were taken

    // The replay as it plays.
    Mode mode_ = Mode::Off;
    float rate_ = 1;
    size_t at_ = 0;
    float into_ = 0;  // real seconds into frames_[at_]
    float yaw_ = 0, pitch_ = 15;
    Ref<GameObject> view_;    // the replay's camera
    Ref<GameObject> bullet_;  // the replay's bullet
    Ref<GameObject> standIn_;
    std::vector<Ref<MeshRenderer>> hidden_;  // the level's victim, hidden while the stand-in shows
    bool levelVictimHidden_ = false;
    bool popupWasActive_ = false;
};

}  // namespace scope
