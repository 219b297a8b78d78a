/*
 * Keeps the player's hit points, scope state, pause and slow motion, and writes the results to the
 * camera's field of view and the runtime's time scale. Update turns the input's zoom flag into
 * state and edge flags, then refreshes the view; ScopeIn and ScopeOut force the same state from
 * outside. Pause and slow motion share one time scale, so each saves the scale it replaces
 * together with the tag of whoever set it, and those tags decide what may later be restored.
 * Damage is announced through KitHooks signals.
 */
#include "kit/PlayerController.h"

#include <cmath>

#include "kit/InputState.h"
#include "kit/KitHooks.h"
#include "kit/LookController.h"
#include "kit/PlayerWalker.h"
#include "kit/WeaponController.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(PlayerController);

void PlayerController::describe(TypeBuilder<PlayerController>& t) {
    t.order(-10);
    t.field("hitPoints", &PlayerController::hitPoints).unit("hit points").field("maximumHitPoints", &PlayerController::maximumHitPoints).unit("hit points").atLeast(0);
    t.field("allowPause", &PlayerController::allowPause);
    t.field("zoomed", &PlayerController::zoomed).field("zoomStart", &PlayerController::zoomStart);
    t.field("zoomEnd", &PlayerController::zoomEnd);
    t.field("bulletTimeScale", &PlayerController::bulletTimeScale).range(0, 1);
    t.field("normalFieldOfView", &PlayerController::normalFieldOfView).unit("degrees").range(1, 179);
    t.field("input", &PlayerController::input).field("cameraObject", &PlayerController::cameraObject);
    t.field("walker", &PlayerController::walker);
    t.field("painSound", &PlayerController::painSound).field("deathSound", &PlayerController::deathSound);
    t.op("ApplyDamage", &PlayerController::ApplyDamage).op("PausePress", &PlayerController::PausePress);
    t.op("BulletTime", &PlayerController::BulletTime);
    t.op("ScopeIn", &PlayerController::ScopeIn).op("ScopeOut", &PlayerController::ScopeOut);
}

void PlayerController::Awake() {
    // Every level starts unpaused, whatever the scene before it left behind.
    runtime().time().setTimeScale(1, "level start");
    // References that are already set win; the input is looked for on this object alone, the
    // walker across the scene.
    if (!input) input = GetComponent<InputState>();
    if (!walker) walker = runtime().FindObjectOfType<PlayerWalker>(true);
}

void PlayerController::Start() {
    if (!cameraObject)
        if (auto* look = runtime().FindObjectOfType<LookController>(true)) cameraObject = look->cameraTarget();
    applyView();
}

InputState* PlayerController::inputState() const { return input.get(); }

bool PlayerController::playControls() const {
    const InputState* in = input.get();
    // With no input component the controls count as enabled.
    return !in || in->playControls;
}

Camera* PlayerController::camera() const {
    GameObject* o = cameraObject.get();
    return o ? o->GetComponent<Camera>() : nullptr;
}

void PlayerController::Update() {
    // The scope follows the input's zoom flag; the states mark the edges.
    if (InputState* in = input.get()) {
        if (in->zoom && !zoomed) {
            zoomed = true;
            zoomStart = true;
            zoomEnd = false;
        } else if (!in->zoom && zoomed) {
            zoomed = false;
            zoomStart = false;
            zoomEnd = true;
        }
    }
    applyView();
}

// The scoped view needs both the zoom state and a current weapon; otherwise the normal angle
// applies. A weapon angle of 20 with a zoom factor of 0.5 gives 10 degrees.
void PlayerController::applyView() {
    Camera* cam = camera();
    if (!cam) return;
    WeaponController* w = WeaponController::instance.get();
    InputState* in = input.get();
    float magnify = in ? in->zoomFactor() : 1.0f;
    cam->fieldOfView = zoomed && w ? w->zoomFieldOfView * magnify : normalFieldOfView;
}

void PlayerController::OnDisable() {
    // Restores the time scale at once, so slow motion does not outlast the disabled component.
    if (bulletTime_) endBulletTime();
}

void PlayerController::ApplyDamage(float damage) {
    // A NaN would make every later comparison with hitPoints false, so the player could never die.
    if (!std::isfinite(damage)) {
        runtime().log().Log("PlayerController.ApplyDamage: ignored a damage that is not a finite number");
        return;
    }
    // Less than one point counts as dead, so further hits play no sound and emit no signal.
    if (hitPoints < 1) {
        hitPoints = 0;
        return;
    }
    hitPoints -= damage;
    // Fractions do not keep the player alive: 10.5 points less 10 leaves 0.5, which becomes 0 and
    // a death.
    bool died = hitPoints < 1;
    if (died) {
        hitPoints = 0;
        dead_ = true;
    }
    const AudioClipRef& clip = died ? deathSound : painSound;
    if (!clip.empty()) {
        if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(clip);
        else PlayClipAtPoint(runtime(), clip, transform().position());
    }
    // A listener to the first signal may destroy this object, so the reference is tested before
    // the second is sent.
    Ref<PlayerController> self(this);
    KitHooks::playerDamaged.emit(*this);
    if (died && self) KitHooks::playerDied.emit(*this);
}

void PlayerController::PausePress() {
    if (!allowPause) return;
    Time& t = runtime().time();
    // A scale of zero is what counts as paused, so the same call both pauses and resumes.
    if (t.timeScale() > 0) {
        remembered_ = t.timeScale();
        rememberedBy_ = t.timeScaleSetBy();
        t.setTimeScale(0, kPause);
    } else {
        t.setTimeScale(remembered_, rememberedBy_);  // the scale resumes as its own setter's
    }
}

void PlayerController::BulletTime(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative lengths.
    if (!(seconds > 0)) return;
    Time& t = runtime().time();
    // Only the first of overlapping calls saves the scale; a later one would save the slow scale
    // as the one to return to.
    if (!bulletTime_) {
        // During a pause the live scale is 0, so the one PausePress put aside is saved instead.
        const bool running = t.timeScale() > 0;
        bulletRestore_ = running ? t.timeScale() : remembered_;
        bulletRestoreBy_ = running ? t.timeScaleSetBy() : rememberedBy_;
    }
    // The newest call sets the end: 2 seconds, then 3 more asked for one second in, finish 4
    // seconds after the start.
    StopRoutine(bulletRoutine_);
    bulletTime_ = true;
    if (t.timeScale() > 0) {
        t.setTimeScale(bulletTimeScale, kBulletTime);
    } else {  // paused: the slow motion resumes with the game
        remembered_ = bulletTimeScale;
        rememberedBy_ = kBulletTime;
    }
    bulletRoutine_ = StartRoutine(bulletTimeRoutine(seconds));
}

Routine PlayerController::bulletTimeRoutine(float seconds) {
    // Real seconds, so the slow motion does not stretch its own length.
    co_await waitRealtime(seconds);
    endBulletTime();
}

void PlayerController::endBulletTime() {
    bulletTime_ = false;
    Time& t = runtime().time();
    // The tag shows whether slow motion still owns the scale. If the game is paused over it, only
    // the remembered scale changes, so the pause holds and play resumes at the earlier speed.
    if (t.timeScaleSetBy() == kBulletTime) {
        t.setTimeScale(bulletRestore_, bulletRestoreBy_);
    } else if (t.timeScale() == 0 && rememberedBy_ == kBulletTime) {
        remembered_ = bulletRestore_;
        rememberedBy_ = bulletRestoreBy_;
    }
    // Any other scale was set by someone else meanwhile (a bullet camera, a kill shot): it stands.
}

void PlayerController::ScopeIn() {
    if (InputState* in = input.get()) in->SetZoomFlags(true);
    // Setting the state here along with the input's flag leaves Update no edge to detect while the
    // two agree.
    zoomEnd = zoomStart = zoomed = true;
    applyView();
}

void PlayerController::ScopeOut() {
    if (InputState* in = input.get()) in->SetZoomFlags(false);
    zoomEnd = zoomStart = zoomed = false;
    applyView();
}

}  // namespace scope
