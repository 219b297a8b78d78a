#pragma once
// The HUD's ammunition label. The weapon writes its counts here (magazine, spares and whether
// it reloads from magazines); the label is rebuilt when a count changes. When the last bullet
// of the last magazine has been fired with the fire control held, the mission is reported out
// of ammunition 8 s of game time later.
#include "platform/Runtime.h"

namespace scope {

class InputState;
class LevelManager;
class Text;

class AmmoText : public Behaviour {
    SCOPE_COMPONENT(AmmoText, Behaviour)
public:
    // Seconds of game time between the empty shot and the failure report.
    static constexpr float kFailDelay = 8.0f;

    int ammoGui = 0;     // bullets in the magazine
    int ammoGui2 = 0;    // spare bullets
    bool showMags = true;  // both counts, magazine first; false: the spare count alone
    Color textColor;     // not read
    Ref<Text> ammoText;  // not read
    Ref<LevelManager> levelManager;  // receives outOfAmmo

    static void describe(TypeBuilder<AmmoText>& t);

    void OnEnable() override;
    void Update() override;

    bool sawAmmo() const { return checkAmmo; }

private:
    Routine Fail();

    int oldAmmo = -512;  // the counts at the last refresh; -512 forces one
    int oldAmmo2 = -512;
    Ref<Text> uiTextComponent;
    bool checkAmmo = false;
    Ref<InputState> inputComponent;
    Ref<GameObject> bulletCam;
};

}  // namespace scope
