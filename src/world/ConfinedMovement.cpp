#include "world/ConfinedMovement.h"

#include <algorithm>

#include "kit/InputState.h"
#include "kit/PlayerRig.h"
#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(ConfinedMovement);

void ConfinedMovement::describe(TypeBuilder<ConfinedMovement>& t) {
    t.field("playerComponent", &ConfinedMovement::playerComponent)
        .field("points", &ConfinedMovement::points)
        .field("speed", &ConfinedMovement::speed).unit("m/s").atLeast(0);
    t.op("moveLeft", &ConfinedMovement::moveLeft).op("moveRight", &ConfinedMovement::moveRight);
}

void ConfinedMovement::Start() {
    position = Position::right;
    input_ = runtime().FindObjectOfType<InputState>(true);
    GameObject* holder = playerComponent.get();
    auto* rig = holder ? holder->GetComponent<PlayerRig>() : nullptr;
    if (!rig) {
        runtime().log().Log("ConfinedMovement on \"" + gameObject().name +
                            "\": playerComponent carries no PlayerRig, so nothing will move");
        return;
    }
    fpsCam = rig->fpsCameraObject;
    fpsPlayer = rig->playerObject;
    fpsWeapons = rig->weaponsObject;
    mainCam = rig->mainCameraObject;
}

GameObject* ConfinedMovement::stopFrom(Position from) const {
    // The side being left is the index: a walk from right (1) heads for points[1], the left-hand
    // stop.
    const size_t i = static_cast<size_t>(from);
    return i < points.size() ? points[i].get() : nullptr;
}

void ConfinedMovement::Update() {
    const Input& in = runtime().input();
    const InputState* player = input_.get();
    if (!player || player->playControls) {
        if (in.touchButtonHeld("Left") || in.GetKeyDown("keypad4")) moveLeft();
        if (in.touchButtonHeld("Right") || in.GetKeyDown("keypad6")) moveRight();
    }
    if (!moving) return;
    // `position` still names the side the walk started from until the walk ends.
    GameObject* stop = stopFrom(position);
    if (!stop) return;
    glideTowards(stop->transform().position(), speed * runtime().time().deltaTime);
}

void ConfinedMovement::glideTowards(Vec3 goal, float step) {
    // The stops are eye points: the look camera heads for the stop, and the other parts go the
    // same way by the same distance, so the rifle stays under the eye and the body under both.
    // (Sent to the stop themselves, the rifle would end inside the camera.) A part hanging
    // under one already moved rides along with it.
    const Ref<GameObject>* parts[] = {&fpsCam, &fpsPlayer, &fpsWeapons, &mainCam};
    GameObject* lead = nullptr;
    for (const Ref<GameObject>* part : parts)
        if ((lead = part->get())) break;
    if (!lead) return;
    const Vec3 from = lead->transform().position();
    const Vec3 shift = world::moveTowards(from, goal, step) - from;
    std::vector<GameObject*> moved;
    auto ridesAlong = [&](GameObject* o) {
        for (GameObject* a = o; a; a = a->parent())
            if (std::find(moved.begin(), moved.end(), a) != moved.end()) return true;
        return false;
    };
    for (const Ref<GameObject>* part : parts) {
        GameObject* o = part->get();
        if (!o || ridesAlong(o)) continue;
        o->transform().setPosition(o->transform().position() + shift);
        moved.push_back(o);
    }
}

bool ConfinedMovement::stopsReady() {
    if (stopFrom(position)) return true;
    // A held button asks again every frame; the flag keeps that from flooding the log.
    if (!reportedStops_)
        runtime().log().Log("ConfinedMovement on \"" + gameObject().name + "\": points needs two stops, has " +
                            std::to_string(points.size()));
    reportedStops_ = true;
    return false;
}

void ConfinedMovement::moveLeft() {
    // The `moving` test stops a held button from starting another walk on every frame of the
    // current one.
    if (moving || position == Position::left) return;
    if (!stopsReady()) return;
    StartRoutine(walkLeft());
}

void ConfinedMovement::moveRight() {
    if (moving || position == Position::right) return;
    if (!stopsReady()) return;
    StartRoutine(walkRight());
}

Routine ConfinedMovement::walkLeft() {
    moving = true;
    co_await wait(kWalkSeconds);
    // Changed only after the wait, because Update derives the goal from it; an earlier change
    // would turn the glide back towards its starting side.
    position = Position::left;
    moving = false;
}

Routine ConfinedMovement::walkRight() {
    moving = true;
    co_await wait(kWalkSeconds);
    position = Position::right;
    input_ = runtime().FindObjectOfType<InputState>(true);
    moving = false;
}

}  // namespace scope
