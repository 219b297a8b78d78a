#pragma once
// The carried rifle as the player sees it below the view: the live rifle's "Model" kicks
// back and up at each shot and settles again, dips and rolls through a reload, flashes at
// the muzzle (the end of its "Barrel") and leaves a puff of smoke that rises and thins.
// Everything runs on game time, so the bullet camera's slow motion slows it too.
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

    static void describe(TypeBuilder<RifleInView>& t);
    void Update() override;

    // 1 just after a shot, easing to 0.
    float kick() const { return kick_; }
    bool flashing() const { return flashLeft_ > 0; }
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

    Ref<WeaponController> weapon_;
    Ref<GameObject> model_, flash_;
    Vec3 basePosition_;
    Quat baseRotation_;
    Vec3 muzzle_;  // in the model's frame
    int shots_ = 0;
    float kick_ = 0, reload_ = 0, flashLeft_ = 0;
    std::array<Puff, 6> puffs_;
    size_t nextPuff_ = 0;
};

}  // namespace scope
