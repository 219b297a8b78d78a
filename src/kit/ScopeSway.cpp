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

Vec2 ScopeSway::wave(float t) const {
    return {std::sin(t * 0.83f + phase_[0]) * 0.7f + std::sin(t * 1.91f + phase_[1]) * 0.3f,
            std::sin(t * 1.07f + phase_[2]) * 0.6f + std::sin(t * 0.53f + phase_[3]) * 0.4f};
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
        swaying_ = false;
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
    // Eases to the new share over about a quarter second; the breath going out takes a second.
    const float ease = breath_ == Breath::recovering && want > factor_ ? 1.0f : 4.0f;
    factor_ += (want - factor_) * std::min(1.0f, dt * ease);
    t_ += dt;
    // The view moves with the waves' pace times the share, and is drawn back to their path
    // only as fast as that share allows: a held breath stills the view where it is, and
    // neither taking nor losing the breath throws the aim off what the reticle was on.
    const Vec2 path = wave(t_) * amplitude;
    const Vec2 target = path * (breath_ == Breath::recovering ? winded : 1.0f);
    if (!swaying_) offset_ = target * factor_;
    else offset_ = offset_ + (path - wave(t_ - dt) * amplitude) * factor_ + (target - offset_) * std::min(1.0f, dt * kPull * factor_);
    swaying_ = true;
    l->sway = offset_;
    l->apply();
}

}  // namespace scope
