#pragma once
// On the player's weapon object: shows the model and scope crosshair of the rifle chosen in
// the armoury (stored "SelectedWeapon") and gives the weapon that rifle's firing sound.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class GunActive : public Behaviour {
    SCOPE_COMPONENT(GunActive, Behaviour)
public:
    std::vector<Ref<GameObject>> SniperGuns;  // rifle models, one per rifle index
    std::vector<Ref<GameObject>> crosshairs;  // scope crosshairs, one per rifle index
    std::vector<AudioClipRef> fireSound;      // firing sounds, one per rifle index

    static void describe(TypeBuilder<GunActive>& t) {
        t.field("SniperGuns", &GunActive::SniperGuns).field("crosshairs", &GunActive::crosshairs);
        t.field("fireSound", &GunActive::fireSound);
    }

    void Start() override;
    int chosenRifle() const { return gunId; }

private:
    int gunId = 0;
};

}  // namespace scope
