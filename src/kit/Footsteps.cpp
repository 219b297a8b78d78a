/*
 * Turns an object's horizontal movement between frames into footstep sounds. Update adds up the
 * metres covered in a walking stance and takes off half a stride for each step. The step is then
 * played only if a clip is set and the current camera is within range.
 */
#include "kit/Footsteps.h"

#include <algorithm>

#include "kit/BodyPose.h"
#include "kit/PersonFigure.h"
#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(Footsteps);

void Footsteps::describe(TypeBuilder<Footsteps>& t) {
    t.field("clip", &Footsteps::clip).field("volume", &Footsteps::volume).range(0, 1);
    t.field("range", &Footsteps::range).unit("m").atLeast(0);
}

void Footsteps::OnEnable() {
    hasLast_ = false;
    covered_ = 0;
}

void Footsteps::Update() {
    Vec3 now = transform().position();
    Vec3 moved = now - last_;
    bool walked = hasLast_;
    last_ = now;
    hasLast_ = true;
    moved.y = 0;
    float metres = moved.length();
    // The last position is already updated here, so after a jump measuring goes on from the new
    // place.
    if (!walked || metres > kJump) return;

    Stance stance = Stance::Walk;
    if (auto* figure = GetComponent<PersonFigure>()) stance = figure->stance();
    if (stance != Stance::Walk && stance != Stance::Run && stance != Stance::FearWalk) {
        covered_ = 0;
        return;
    }
    covered_ += metres;
    const float step = strideLength(stance) / 2;
    if (covered_ < step) return;
    // The remainder carries over, capped at one step: with 0.7 m steps, 1.0 m covered leaves 0.3
    // m. One frame gives at most one footfall.
    covered_ = std::min(covered_ - step, step);

    Camera* camera = Camera::current(runtime());
    if (clip.empty() || !camera || distance(camera->transform().position(), now) >= range) return;
    ++played_;
    const float pitch = played_ % 2 ? 0.96f : 1.04f;
    runtime().audio().play({clip.name, std::clamp(volume, 0.0f, 1.0f), pitch, true, now, 0, gameObject().name,
                            SoundPriority::Ambience, range});
}

}  // namespace scope
