#include "kit/LookController.h"

#include <algorithm>
#include <cmath>

#include "kit/KitHooks.h"
#include "kit/PlayerController.h"
#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(LookController);

namespace {
// Degrees into [-180, 180).
float wrap180(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}
}  // namespace

void LookController::describe(TypeBuilder<LookController>& t) {
    t.field("sensitivityAmount", &LookController::sensitivityAmount).atLeast(0)
        .field("sensitivity", &LookController::sensitivity).atLeast(0);
    t.field("degreesPerPixel", &LookController::degreesPerPixel).unit("degrees/pixel").atLeast(0);
    t
        .field("baseRotation", &LookController::baseRotation).unit("degrees")
        .field("lookOffset", &LookController::lookOffset);
    t.field("clampYaw", &LookController::clampYaw)
        .field("yawLimits", &LookController::yawLimits).unit("degrees").range(-180, 180);
    t.field("pitchLimits", &LookController::pitchLimits).unit("degrees").range(-90, 90)
        .field("questNumber", &LookController::questNumber).atLeast(0);
    t.field("cameraObject", &LookController::cameraObject).field("player", &LookController::player);
}

void LookController::Awake() {
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
}

GameObject* LookController::cameraTarget() const {
    GameObject* o = cameraObject.get();
    return o ? o : &gameObject();
}

void LookController::Start() {
    Ref<LookController> self(this);
    KitHooks::lookFirstFrame.emit(*this);
    if (self) apply();
}

void LookController::Update() {
    const Time& t = runtime().time();
    PlayerController* p = player.get();
    // No looking about while the game is frozen behind a popup, nor while the view is not
    // the player's to turn (a cutscene, the bullet camera).
    if (t.timeScale() > 0 && (!p || p->playControls())) {
        for (const Touch& touch : runtime().input().touches()) {
            if (touch.phase != TouchPhase::Moved) continue;
            bool scoped = p && p->zoomed;
            float scale = degreesPerPixel * (scoped ? sensitivityAmount : sensitivity);
            // Scoped, the same drag turns the view less: in proportion to the narrower view.
            if (scoped) {
                if (Camera* cam = p->camera(); cam && p->normalFieldOfView > 0)
                    scale *= cam->fieldOfView / p->normalFieldOfView;
            }
            lookOffset.x += touch.deltaPosition.x * scale;
            lookOffset.y += touch.deltaPosition.y * scale;
            break;  // one finger looks
        }
    }
    apply();
}

void LookController::clampOffset() {
    // Limits written the wrong way round still mean the range between them.
    auto clampTo = [](float v, Vec2 limits) {
        return std::clamp(v, std::min(limits.x, limits.y), std::max(limits.x, limits.y));
    };
    if (!std::isfinite(lookOffset.x)) lookOffset.x = 0;
    if (!std::isfinite(lookOffset.y)) lookOffset.y = 0;
    if (clampYaw) lookOffset.x = clampTo(lookOffset.x, yawLimits);
    else lookOffset.x = wrap180(lookOffset.x);
    lookOffset.y = clampTo(lookOffset.y, pitchLimits);
}

Quat LookController::viewRotation() const {
    // Euler angles add: the roll of the base is applied first, about the view axis, so it
    // never moves the point the view centre lies on.
    Vec3 e = baseRotation.eulerAngles();
    return Quat::euler(e.x - lookOffset.y - sway.y, e.y + lookOffset.x + sway.x, e.z);
}

void LookController::apply() {
    clampOffset();
    cameraTarget()->transform().setRotation(viewRotation());
}

void LookController::setLookOffset(Vec2 yawPitch) {
    lookOffset = yawPitch;
    apply();
}

bool LookController::aimAt(Vec3 world) {
    Vec3 from = cameraTarget()->transform().position();
    Vec3 d = (world - from).normalized();
    if (d.sqrLength() < 1e-12f) return false;
    float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;  // down positive
    Vec3 e = baseRotation.eulerAngles();
    Vec2 want{wrap180(yaw - e.y - sway.x), wrap180(e.x - pitch - sway.y)};
    lookOffset = want;
    apply();
    return std::fabs(wrap180(lookOffset.x - want.x)) < 1e-3f && std::fabs(lookOffset.y - want.y) < 1e-3f;
}

}  // namespace scope
