#pragma once
// How the bullet camera frames the shot. On the camera inside the bullet object: during the
// flight it rides just behind and beside the bullet, looking past it at the body part it
// flies to, its view narrowing as the bullet closes so the victim fills more of the
// picture; a thin trail streams from the bullet back along its path. At the hit (the bullet's
// mesh goes, BulletDestroy has struck) a camera of its own (BulletCamHold) takes over from
// the bullet's, which is removed a moment later. It first holds the impact itself, the
// bullet's last view (a blast's from the side, where the fall is seen), for `impactSeconds`
// of real time: the picture of the strike stays on
// the screen and its burst blooms slowly over it (ImpactRecord's beat; the game itself runs on
// at normal speed, as the kill shot set it), and the kill photo is taken. Then it holds on
// the victim from the side while the body falls, for `holdSeconds` of real time, turning and
// widening as the body goes down so all of it stays in the picture, and goes;
// the player's own view comes back. Everything follows from where the bullet and its target
// are, so a replay of the same shot frames it the same way.
#include "platform/Runtime.h"

namespace scope {

class BulletCamShot;
class Camera;
class PersonFigure;

class BulletCamFraming : public Behaviour {
    SCOPE_COMPONENT(BulletCamFraming, Behaviour)
public:
    float behind = 0.9f;       // metres behind the bullet
    float beside = 0.1f;       // metres to its right
    float above = 0.07f;       // metres above it
    float framedHeight = 2.4f; // metres of the victim's surroundings the view spans
    float narrowest = 9;       // degrees of view, at the longest range
    float widest = 45;         // degrees of view, close in
    float holdSeconds = 1.5f;  // real seconds on the fall
    float holdDistance = 3.5f; // metres from the victim while holding
    float impactSeconds = 0.5f;  // real seconds on the impact

    static void describe(TypeBuilder<BulletCamFraming>& t);
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool holding() const { return holding_; }

    // The camera's place and view, riding with a bullet at `bullet` towards `target`.
    struct Shot {
        Vec3 position;
        Quat rotation;
        float fieldOfView;
    };
    Shot flightShot(Vec3 bullet, Vec3 target) const;
    // Frames the flight from its first frame: the bullet is spawned after this frame's
    // updates, and its camera would otherwise be drawn once wherever the template points it.
    void frameFirst(Vec3 bullet, Vec3 target) { place(flightShot(bullet, target)); }
    // Holding on the victim who stood at `ground` when the bullet came along `dir`.
    Shot holdShot(Vec3 ground, Vec3 dir) const;

private:
    void place(const Shot& s);
    void drawTrail(Vec3 bullet);

    Ref<BulletCamShot> shot_;
    Ref<GameObject> bullet_, trail_;
    Vec3 start_, lastTarget_, ground_, lastDir_{0, 0, 1};
    bool holding_ = false, started_ = false;
};

// The camera after a bullet-camera kill: on the impact for `impactSeconds` of real time (the
// beat: ImpactRecord::beat() tells the renderer, and the kill photo is asked for once), then
// on the fall from `fallShot` for `seconds` of real time, keeping the victim's whole body in
// the picture: it turns to the body's middle and widens its view to hold its ends (head,
// hands, feet), and steps back from a body that falls towards it. Paused, it waits.
class BulletCamHold : public Behaviour {
    SCOPE_COMPONENT(BulletCamHold, Behaviour)
public:
    float seconds = 1.5f;
    float impactSeconds = 0.5f;
    BulletCamFraming::Shot fallShot{};
    Vec3 stood;  // where the victim stood when struck: the body is looked for there

    // The view never widens past this (degrees), and the body's ends stay within this share
    // of the half-picture from its middle.
    static constexpr float kWidest = 75, kInside = 0.8f;
    // Metres: the nearest the camera stays to the body's middle, across the ground.
    static constexpr float kNearest = 3;

    static void describe(TypeBuilder<BulletCamHold>& t);
    void Update() override;
    void OnDestroy() override;

    bool onImpact() const { return shown_ < impactSeconds; }

private:
    PersonFigure* body();
    void frameTheBody(float dt);

    float shown_ = 0;  // real seconds shown, not counting pauses
    bool started_ = false, falling_ = false, aimed_ = false;
    Ref<PersonFigure> body_;
    Vec3 aim_, from_;
    float fov_ = 0;
};

}  // namespace scope
