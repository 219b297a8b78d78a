#pragma once
// The player: hit points and their damage handler, the pause press that freezes and unfreezes
// game time, bullet time (a short slow motion on unscaled time), and the scope states.
// Creating one sets the time scale to 1, so every level starts unpaused.
#include <string_view>

#include "platform/Runtime.h"

namespace scope {

class Camera;
class InputState;
class PlayerWalker;

class PlayerController : public Behaviour {
    SCOPE_COMPONENT(PlayerController, Behaviour)
public:
    float hitPoints = 100;
    float maximumHitPoints = 100;
    bool allowPause = true;  // a pause press is refused while false

    // ---- scope states (the game's zoom buttons write them together with the input flags) ----
    bool zoomed = false;     // the view is scoped: the camera uses the weapon's zoom field of view
    bool zoomStart = false;  // a zoom-in has started
    bool zoomEnd = false;    // a zoom-out has ended

    // Who the pause press and bullet time say set the time scale.
    static constexpr std::string_view kPause = "pause", kBulletTime = "bullet time";
    float bulletTimeScale = 0.3f;    // time scale during bullet time
    float normalFieldOfView = 60;    // degrees, the camera's view when not scoped
    Ref<InputState> input;           // same object if unset
    Ref<GameObject> cameraObject;    // the FPS camera (carries a Camera); the look controller's if unset
    Ref<PlayerWalker> walker;        // the player's capsule; found in the scene if unset
    AudioClipRef painSound;
    AudioClipRef deathSound;

    static void describe(TypeBuilder<PlayerController>& t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // The damage handler. A player already below 1 hit point ignores damage (held at 0).
    // Otherwise the damage is applied, KitHooks::playerDamaged runs, and if the hit points
    // are now below 1 they are held at 0 and KitHooks::playerDied runs (exactly once).
    void ApplyDamage(float damage);
    bool dead() const { return dead_; }

    // The pause press: with the time scale above 0 it remembers it and sets 0; at 0 it
    // restores the remembered value. Ignored while allowPause is false.
    void PausePress();
    float rememberedTimeScale() const { return remembered_; }

    // Slows game time to bulletTimeScale for `seconds` of unscaled time, then restores the
    // scale it found (unless something else changed the scale meanwhile). A second call while
    // running extends it from now.
    void BulletTime(float seconds);
    bool bulletTimeActive() const { return bulletTime_; }

    // The scope as the game's zoom-in / zoom-out buttons set it: the input state's zoom-press,
    // zoom-hold and zoom flags and this controller's zoom-end, zoom-start and zoomed states
    // all on (or all off).
    void ScopeIn();
    void ScopeOut();

    // The FPS camera's Camera component, or nullptr.
    Camera* camera() const;
    InputState* inputState() const;
    // The player's own controls are read now (InputState::playControls; yes with no input state).
    bool playControls() const;

private:
    Routine bulletTimeRoutine(float seconds);
    void endBulletTime();
    void applyView();
    bool dead_ = false;
    float remembered_ = 1;  // the scale a pause press stopped, and who had set it
    std::string_view rememberedBy_ = "start";
    bool bulletTime_ = false;
    float bulletRestore_ = 1;  // the scale bullet time gives back, and who had set it
    std::string_view bulletRestoreBy_ = "start";
    RoutineHandle bulletRoutine_;
};

}  // namespace scope
