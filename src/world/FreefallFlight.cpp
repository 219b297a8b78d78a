/*
 * Computes the drop afresh from a time value on each frame rather than adding up steps, so a clock
 * that jumps still gives the right pose. elapsed picks the time source, flightSeconds gives the
 * length, and place turns both into which figures show and where the flier is. Until the standing
 * figure's pose has been read once, nothing is shown or moved.
 */
#include "world/FreefallFlight.h"

#include <algorithm>

#include "platform/media/TimelinePlayer.h"
#include "world/Freefall.h"

namespace scope {
SCOPE_REGISTER(FreefallFlight);

void FreefallFlight::describe(TypeBuilder<FreefallFlight>& t) {
    t.field("freefall", &FreefallFlight::freefall)
        .field("clock", &FreefallFlight::clock)
        .field("start", &FreefallFlight::start).unit("s");
}

void FreefallFlight::OnEnable() {
    enabledAt_ = runtime().time().time;
    if (!freefall) freefall = GetComponent<Freefall>();
    // Placing at once sets the figures without waiting for the first Update; enabledAt_ has to be
    // set before this.
    place(elapsed());
}

void FreefallFlight::Update() { place(elapsed()); }

double FreefallFlight::elapsed() const {
    if (const TimelinePlayer* c = clock.get()) return c->time();
    return runtime().time().time - enabledAt_;
}

// With the default values this is (10 - 1) / 5 = 1.8 s. A height below the swap height gives 0.
float FreefallFlight::flightSeconds() const {
    const Freefall* f = freefall.get();
    if (!f || f->speeddown <= 0) return 0;
    return std::max(0.0f, (static_cast<float>(f->height) - f->heightForRealPLayerSpawn) / f->speeddown);
}

namespace {
void show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get(); g && g->activeSelf() != on) g->SetActive(on);
}
}  // namespace

void FreefallFlight::place(double t) {
    const Freefall* f = freefall.get();
    if (!f) return;
    if (!havePose_) {
        GameObject* stand = f->Player.get();
        if (!stand) return;
        landing_ = stand->transform().position();
        heading_ = stand->transform().forward();
        heading_.y = 0;
        // A figure facing straight up or down has no flat heading, so +z stands in for it.
        heading_ = heading_.sqrLength() > 1e-8f ? heading_.normalized() : Vec3{0, 0, 1};
        havePose_ = true;
    }
    const float flight = flightSeconds();
    const double into = t - start;
    // Before start both flags are false and all the figures are hidden. With a zero-length flight
    // the landing comes at start itself.
    const bool flying = into >= 0 && into < flight;
    landed_ = into >= flight;
    show(f->Player, landed_);
    show(f->DummyPlayer, flying);
    show(f->Glider, flying);
    show(f->AirParticle, flying);
    if (!flying) return;
    // Still to go: this many seconds, so this far along the heading and this far down.
    const float left = flight - static_cast<float>(into);
    if (GameObject* flier = f->DummyPlayer.get()) {
        // With the defaults, 1.8 s left puts the flier 1 + 9 = 10 m up and 9 m behind the spot; at
        // 0 s left he is 1 m above it.
        const Vec3 at = landing_ + Vec3::up() * (f->heightForRealPLayerSpawn + f->speeddown * left) -
                        heading_ * (f->speedfwd * left);
        flier->transform().setPosition(at);
        flier->transform().setRotation(Quat::lookRotation(heading_));
    }
}

}  // namespace scope
