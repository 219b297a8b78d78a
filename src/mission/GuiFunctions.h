#pragma once
// The legacy in-level interface controller beside the in-level controller: a plainer subset of
// its menu handlers (no adverts, no analytics, no settings, no story handling). The level
// start runs its target-panel routine, so the target-panel tab works through this controller.
#include <cstdint>

#include "mission/TargetPanelTab.h"
#include "platform/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace scope {

class InputState;
class LevelManager;

class GuiFunctions : public Behaviour {
    SCOPE_COMPONENT(GuiFunctions, Behaviour)
public:
    Ref<Canvas> canvas;  // HUD canvas whose whole object hideGUI / showGUI switch
    Ref<Image> panel;    // target panel with the clips "openTargetPanel" / "closeTargetPanel"
    Ref<Image> pausePopUp;
    Ref<Image> InfoPopUp;
    Ref<Image> successPopUp;
    Ref<Image> rateUsPopUp;
    Ref<Image> failPopUp;
    Ref<GameObject> fpsPlayer;  // player rig with the input state
    Ref<GameObject> ScorePanel;
    Ref<GameObject> questInfoPanel;
    Ref<Image> failWithSkipPopUp;

private:
    TargetPanelTab targetTab;
    bool paused = false;
    Ref<Component> ammoText;  // nothing reads it
    AudioClipRef buttonSound;
    Ref<GameObject> Score;

public:
    float delayForPopUps = 1.0f;  // nothing reads it

private:
    Ref<GameObject> cfpp;        // copied from the in-level controller
    Ref<GameObject> mainCanvas;  // copied from the in-level controller

public:
    // This controller's own failure count, apart from the in-level controller's.
    static inline std::int32_t SkipCounter = 0;

    static void describe(TypeBuilder<GuiFunctions>& t);

    void Start() override;
    void Update() override;

    void openCloseTargetPanel();
    void hideGUI();
    void showGUI();
    void Pause();
    void Home();
    void skipLevel();
    void RateUs();
    void Restart();
    void Resume();
    void zoom();
    void OnPause();
    void OnSuccess();
    void OnFailed();
    void nextLevel();
    void panelAnimOnStart();
    void showLevelInfo(std::string mission);
    void hideLevelInfo();
    void OpenInfoPanel();
    void close(GameObject* panel);

    bool tabEnabled() const { return targetTab.enabled(); }

private:
    void initialSettings();
    void playButtonSound();
    InputState* inputState() const;
    LevelManager* levelManager() const;
};

}  // namespace scope
