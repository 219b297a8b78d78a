#pragma once
// The player's looking about: a base rotation (the mission's starting view) plus a look
// offset in yaw and pitch that finger drags change (pixels x degreesPerPixel x sensitivity),
// kept within limits and applied to the camera object every frame.
#include "platform/Runtime.h"

namespace scope {

class PlayerController;

class LookController : public Behaviour {
    SCOPE_COMPONENT(LookController, Behaviour)
public:
    float sensitivityAmount = 3;   // drag scale while scoped
    float sensitivity = 3;         // drag scale while not scoped
    float degreesPerPixel = 0.05f; // at sensitivity 1
    Quat baseRotation;             // world rotation the offset is measured from
    Vec2 lookOffset;               // x: yaw (degrees, right positive), y: pitch (degrees, up positive)
    bool clampYaw = false;         // false: yaw turns freely (kept in [-180, 180])
    Vec2 yawLimits{-90, 90};       // degrees, when clampYaw
    Vec2 pitchLimits{-70, 70};     // degrees
    int questNumber = 0;           // the quest number the game read on the first frame
    Ref<GameObject> cameraObject;  // the object turned; this object if unset
    Ref<PlayerController> player;  // for the scope state; found in the scene if unset
    // The scope's drift (ScopeSway), degrees of yaw and pitch on top of the offset; aimAt
    // allows for it, so an aimed shot still goes where it was aimed.
    Vec2 sway;

    static void describe(TypeBuilder<LookController>& t);

    void Awake() override;
    void Start() override;  // KitHooks::lookFirstFrame, then the rotation is applied
    void Update() override;

    // Sets the offset so that the camera looks straight at `world` (the crosshair at the
    // screen centre lies on it); false when the limits kept it from getting there.
    bool aimAt(Vec3 world);
    void setLookOffset(Vec2 yawPitch);
    // The rotation base + offset, and applying it to the camera object now.
    Quat viewRotation() const;
    void apply();
    GameObject* cameraTarget() const;

private:
    void clampOffset();
};

}  // namespace scope
