/*
 * Holds named int, float or bool values and the name of one current state; it poses nothing
 * itself. Setters overwrite by name, and Play or CrossFade replaces the state without checking
 * that the name is known.
 */
#pragma once
// Named animation parameters and a current state; renderers read them to pose models.
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Runtime.h"

namespace scope {

class Animator : public Component {
    SCOPE_COMPONENT(Animator, Component)
public:
    std::string defaultState = "Idle";
    float speed = 1;

    static void describe(TypeBuilder<Animator>& t) {
        t.field("defaultState", &Animator::defaultState).field("speed", &Animator::speed).atLeast(0);
        t.op("Play", &Animator::Play).op("SetTrigger", &Animator::SetTrigger);
    }

    // Replaces any state set by a Play call made before Awake.
    void Awake() override { state_ = defaultState; }

    // The value's type is stored with it and never converted: after SetInteger("n", 3),
    // GetFloat("n") returns 0.
    void SetInteger(const std::string& n, int v) { params_[n] = v; }
    void SetFloat(const std::string& n, float v) { params_[n] = v; }
    void SetBool(const std::string& n, bool v) { params_[n] = v; }
    // Stored as a plain true, so GetBool keeps reading true until the name is reset or
    // overwritten.
    void SetTrigger(std::string n) { params_[n] = true; }
    void ResetTrigger(const std::string& n) { params_.erase(n); }
    int GetInteger(std::string_view n) const { return get<int>(n); }
    float GetFloat(std::string_view n) const { return get<float>(n); }
    bool GetBool(std::string_view n) const { return get<bool>(n); }

    // Leaves previous_ alone, so previousState() still names the state before the last CrossFade.
    void Play(std::string state) {
        state_ = std::move(state);
        fade_ = 0;
        stateTime_ = 0;
    }
    // Order matters: previous_ is saved before Play overwrites state_, and fade_ is set after Play
    // has zeroed it.
    void CrossFade(const std::string& state, float seconds) {
        previous_ = state_;
        Play(state);
        fade_ = seconds;
    }
    const std::string& state() const { return state_; }
    const std::string& previousState() const { return previous_; }
    // Length in seconds of the cross-fade that started the current state (0: no fade).
    float crossFadeSeconds() const { return fade_; }
    const std::map<std::string, std::variant<int, float, bool>, std::less<>>& parameters() const { return params_; }

private:
    // Read by name without making a string: people read several every frame.
    template <class V> V get(std::string_view n) const {
        auto it = params_.find(n);
        if (it == params_.end()) return V{};
        if (auto* v = std::get_if<V>(&it->second)) return *v;
        return V{};
    }
    // The transparent std::less<> is what lets find take a string_view.
    std::map<std::string, std::variant<int, float, bool>, std::less<>> params_;
    std::string state_, previous_;
    float fade_ = 0, stateTime_ = 0;
};

}  // namespace scope
