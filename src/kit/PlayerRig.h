#pragma once
// The player rig: names its four parts, which level scripts may move directly.
#include "platform/Runtime.h"

namespace scope {

class PlayerRig : public Behaviour {
    SCOPE_COMPONENT(PlayerRig, Behaviour)
public:
    Ref<GameObject> fpsCameraObject;   // the look camera
    Ref<GameObject> playerObject;      // the player body (walker)
    Ref<GameObject> weaponsObject;     // the weapon view
    Ref<GameObject> mainCameraObject;  // the main camera

    static void describe(TypeBuilder<PlayerRig>& t);
};

}  // namespace scope
