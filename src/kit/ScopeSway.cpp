#include "kit/ScopeSway.h"

#include <algorithm>
#include <cmath>

#include "kit/LookController.h"
#include "kit/PlayerController.h"

namespace scope {
SCOPE_REGISTER(ScopeSway);

void ScopeSway::describe(TypeBuilder<ScopeSway>& t) {
    t.field("amplitude", &ScopeSway::amplitude).unit("degrees").atLeast(0);
    t.field("holdSeconds", &ScopeSway::holdSeconds).unit("s").atLeast(0);
    t.field("recoverSeconds", &ScopeSway::recoverSeconds).unit("s").atLeast(0);
    t.field("steadied", &ScopeSway::steadied).range(0, 1).field("winded", &ScopeSway::winded).atLeast(0);
    t.field("key", &ScopeSway::key).field("touchButton", &ScopeSway::touchButton);
    t.field("look", &ScopeSway::look).field("player", &ScopeSway::player);
}

void ScopeSway::Start() {
    if (!look) look = runtime().FindObjectOfType<LookController>(true);
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
    // Phases from the seed alone: the game's random sequence is left as it was.
    uint64_t s = runtime().config().seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    for (float& p : phase_) {
        s ^= s >> 29;
        s *= 0xBF58476D1CE4E5B9ull;
        s ^= s >> 32;
        p = static_cast<float>(s % 6283u) / 1000.0f;
    }
}

void ScopeSway::Update() {
    LookController* l = look.get();
    if (!l) return;
    PlayerController* p = player.get();
    const bool scoped = p && p->zoomed;
    if (!runtime().config().sway || !scoped) {
        if (l->sway.x != 0 || l->sway.y != 0) {
            l->sway = {};
            l->apply();
        }
        offset_ = {};
        return;
    }
    const float dt = runtime().time().deltaTime;
    const Input& in = runtime().input();
    const bool holding = p->playControls() && (in.GetKey(key) || in.touchButtonHeld(touchButton));
    switch (breath_) {
        case Breath::free:
            if (holding && holdSeconds > 0) {
                breath_ = Breath::held;
                left_ = holdSeconds;
            }
            break;
        case Breath::held:
            left_ -= dt;
            if (!holding || left_ <= 0) {
                // A short hold needs a short rest.
                float used = holdSeconds > 0 ? 1 - std::max(left_, 0.0f) / holdSeconds : 1;
                breath_ = Breath::recovering;
                left_ = recoverSeconds * std::max(used, 0.25f);
            }
            break;
        case Breath::recovering:
            left_ -= dt;
            if (left_ <= 0) {
                breath_ = Breath::free;
                left_ = 0;
            }
            break;
    }
    const float want = breath_ == Breath::held ? steadied : breath_ == Breath::recovering ? winded : 1;
    // Eases to the new share over about a quarter second.
    factor_ += (want - factor_) * std::min(1.0f, dt * 4);
    t_ += dt;
    offset_ = Vec2{std::sin(t_ * 0.83f + phase_[0]) * 0.7f + std::sin(t_ * 1.91f + phase_[1]) * 0.3f,
                   std::sin(t_ * 1.07f + phase_[2]) * 0.6f + std::sin(t_ * 0.53f + phase_[3]) * 0.4f} *
              (amplitude * factor_);
    l->sway = offset_;
    l->apply();
}

}  // namespace scope
