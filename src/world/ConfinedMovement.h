#pragma once
// Cover movement between two fixed firing positions. The touch buttons "Left" and "Right"
// (held) and the keypad 4 and 6 keys (pressed) ask for a move; a move glides the player rig
// (look camera, player body, weapons, main camera) over exactly 3 s of game time until the
// look camera stands at the other stop, the other parts keeping their places around it. The
// rig starts at the right stop. The keys are not read while the player's controls are off
// (InputState::playControls: a cutscene, a popup).
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class InputState;

class ConfinedMovement : public Behaviour {
    SCOPE_COMPONENT(ConfinedMovement, Behaviour)
public:
    enum class Position { left = 0, right = 1 };

    // Length of one move, seconds of game time, whatever the distance.
    static constexpr double kWalkSeconds = 3.0;

    // Scene-set.
    Ref<GameObject> playerComponent;      // carries the kit's PlayerRig
    std::vector<Ref<GameObject>> points;  // [0]: stop of a move to the right, [1]: of a move to the left
    bool moving = false;
    Position position = Position::left;  // the side the rig is at; changes at the end of a walk
    Ref<GameObject> fpsCam;
    Ref<GameObject> fpsPlayer;
    Ref<GameObject> fpsWeapons;
    Ref<GameObject> visibleBody;  // nothing uses it
    Ref<GameObject> mainCam;
    float speed = 0;  // scene-set; glide speed, metres per second of game time

    static void describe(TypeBuilder<ConfinedMovement>& t);

    void Start() override;
    void Update() override;

    void moveLeft();
    void moveRight();

private:
    Routine walkLeft();
    Routine walkRight();
    // The stop the walk from `from` heads for (points[from]); nullptr when the scene lacks it.
    GameObject* stopFrom(Position from) const;
    // One frame of the glide: the rig moves at most `step` metres towards `goal`.
    void glideTowards(Vec3 goal, float step);
    // False (logged once) when the stop of a walk from the current side is missing.
    bool stopsReady();
    bool reportedStops_ = false;
    Ref<InputState> input_;  // the player's input state, found at the start
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::ConfinedMovement::Position, {"left", scope::ConfinedMovement::Position::left},
                 {"right", scope::ConfinedMovement::Position::right});
