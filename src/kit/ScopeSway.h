#pragma once
// The scope drifts with the shooter's breath: while scoped, the view wanders slowly about the
// aim (two slow waves on each axis, their phases from the run's seed, so a run repeats).
// Holding the breath (the "shift" key, or the HUD's touch button) stills the view where it
// is for `holdSeconds`; then the breath goes out, the drift picks up again from there, over
// about a second, stronger, and the breath cannot be held again until it has recovered. Only when the runtime's sway is on
// (Runtime::Config::sway): scripts and the autoplay bot aim exactly unless they ask for it.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class LookController;
class PlayerController;

class ScopeSway : public Behaviour {
    SCOPE_COMPONENT(ScopeSway, Behaviour)
public:
    float amplitude = 0.3f;      // degrees each way, breathing freely
    float holdSeconds = 4;       // the breath holds this long
    float recoverSeconds = 3;    // and needs this long to come back
    float steadied = 0.1f;       // share of the drift left while the breath is held
    float winded = 1.6f;         // share of the drift while recovering
    std::string key = "shift";
    std::string touchButton = "HoldBreath";
    Ref<LookController> look;      // found in the scene if unset
    Ref<PlayerController> player;  // found in the scene if unset

    static void describe(TypeBuilder<ScopeSway>& t);
    void Start() override;
    void Update() override;

    enum class Breath { free, held, recovering };
    Breath breath() const { return breath_; }
    // Seconds of held breath left (held), or of recovery left (recovering).
    float breathLeft() const { return left_; }
    // The drift now, degrees of yaw and pitch.
    Vec2 offset() const { return offset_; }

private:
    static constexpr float kPull = 0.5f;  // per second, at full share: how fast the view rejoins the waves
    Vec2 wave(float t) const;  // the two waves on each axis, about -1 .. 1
    bool swaying_ = false;     // false until the first scoped frame sets the drift
    float t_ = 0, factor_ = 1, left_ = 0;
    float phase_[4] = {};
    Breath breath_ = Breath::free;
    Vec2 offset_;
};

}  // namespace scope
