#include "combat/GunActive.h"

#include <string>

#include "kit/WeaponController.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(GunActive);

namespace {

// Entry `i` of a per-rifle list, or nullptr with a line naming the list when the scene has none.
template <class T>
const T* entry(Runtime& rt, const std::vector<T>& list, int i, const char* name) {
    if (i >= 0 && i < static_cast<int>(list.size())) return &list[i];
    rt.log().Log(std::string("GunActive: ") + name + " has " + std::to_string(list.size()) +
                 " entries, none for the stored \"SelectedWeapon\" " + std::to_string(i));
    return nullptr;
}

}  // namespace

void GunActive::Start() {
    Runtime& rt = runtime();
    gunId = rt.settings().GetInt(keys::SelectedWeapon);
    // A stored index with no rifle behind it: the first rifle, as PlayerActive chooses too,
    // so the rifle model and its reticle are never both missing.
    if (gunId < 0 || gunId >= static_cast<int>(SniperGuns.size())) {
        rt.log().Log("GunActive: stored \"SelectedWeapon\" " + std::to_string(gunId) + " is outside the " +
                     std::to_string(SniperGuns.size()) + " entries of SniperGuns; using entry 0");
        gunId = 0;
    }
    if (auto* gun = entry(rt, SniperGuns, gunId, "SniperGuns"))
        if (GameObject* o = gun->get()) o->SetActive(true);
    if (auto* cross = entry(rt, crosshairs, gunId, "crosshairs"))
        if (GameObject* o = cross->get()) o->SetActive(true);
    if (auto* clip = entry(rt, fireSound, gunId, "fireSound"))
        if (auto* weapon = GetComponent<WeaponController>()) weapon->fireSound = *clip;
}

}  // namespace scope
