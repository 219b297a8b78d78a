#pragma once
// The carried rifle as the player sees it below the view: the live rifle's "Model" kicks
// back and up at each shot and settles again, dips and rolls through a reload, flashes at
// the muzzle (its "Muzzle" object, else the end of its "Barrel") and leaves a puff of smoke
// that rises and thins. A bolt-action rifle (one whose model has a "Bolt") works its bolt
// after each shot: lifted, drawn back, pushed home and turned down, within the rifle's
// time between shots. Everything runs on game time, so the bullet camera's slow motion
// slows it too.
#include <array>

#include "platform/Runtime.h"

namespace scope {

class MeshRenderer;
class WeaponController;

class RifleInView : public Behaviour {
    SCOPE_COMPONENT(RifleInView, Behaviour)
public:
    float kickBack = 0.07f;         // metres the rifle comes back at a shot
    float kickUp = 6;               // degrees its muzzle rises
    float recoverSeconds = 0.3f;    // back in place after this long
    float flashSeconds = 0.06f;
    float smokeSeconds = 1.4f;
    float reloadDip = 0.14f;        // metres it drops through a reload
    float reloadRoll = 35;          // degrees it rolls
    float boltSeconds = 0.7f;       // a bolt's cycle, shortened to fit the time between shots
    float boltLift = 65;            // degrees the handle turns up
    float boltTravel = 0.09f;       // metres the bolt comes back

    static void describe(TypeBuilder<RifleInView>& t);
    void Update() override;

    // 1 just after a shot, easing to 0.
    float kick() const { return kick_; }
    bool flashing() const { return flashLeft_ > 0; }
    // 0 with the bolt home, rising to 1 at the back of its travel and down again; 0 on a
    // rifle with no bolt.
    float boltOpen() const { return boltOpen_; }
    // The live rifle's muzzle flash object (made on its first shot).
    GameObject* flash() const { return flash_.get(); }

private:
    struct Puff {
        Ref<GameObject> object;
        float age = 1e9f;
        Vec3 drift;
    };
    void follow(WeaponController& w);
    void fired(Transform& model);
    void puffs(float dt);
    void workBolt(float dt);

    Ref<WeaponController> weapon_;
    Ref<GameObject> model_, flash_, bolt_;
    Vec3 basePosition_;
    Quat baseRotation_;
    Vec3 boltPosition_;
    Quat boltRotation_;
    Vec3 muzzle_;  // in the model's frame
    int shots_ = 0;
    float kick_ = 0, reload_ = 0, flashLeft_ = 0;
    float boltAge_ = 1e9f, boltOpen_ = 0;  // seconds since the shot that works it
    std::array<Puff, 6> puffs_;
    size_t nextPuff_ = 0;
};

}  // namespace scope
