/*
 * Registers the rig component and exposes its four object references as fields; it adds no
 * behaviour of its own.
 */
#include "kit/PlayerRig.h"

namespace scope {
SCOPE_REGISTER(PlayerRig);

void PlayerRig::describe(TypeBuilder<PlayerRig>& t) {
    t.field("fpsCameraObject", &PlayerRig::fpsCameraObject).field("playerObject", &PlayerRig::playerObject);
    t.field("weaponsObject", &PlayerRig::weaponsObject).field("mainCameraObject", &PlayerRig::mainCameraObject);
}

}  // namespace scope
