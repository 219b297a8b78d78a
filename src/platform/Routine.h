#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the runtime's scheduler.
//
//   Routine missionSuccess() {
//       co_await wait(0.5f);     // seconds of game time
//       ...
//   }
//   StartRoutine(missionSuccess());
//
// A routine runs at once up to its first wait. It ends when its steps end, when its owner's
// object stops being active in the hierarchy or is destroyed, when its scene unloads, or when
// stopped through its handle.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace scope {

class Scheduler;
class Component;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint32_t id = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    ~Routine() { reset(); }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Identifies a started routine; stale handles are harmless.
struct RoutineHandle {
    uint32_t id = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return id != 0; }
};

// ---- waits ---------------------------------------------------------------------------------
enum class WaitKind { GameTime, RealTime, NextFrame, Until };

// What a routine awaits. Made only by the functions below, never braced in place: g++ 12
// destroys a braced temporary in a co_await operand twice.
class WaitAwaiter {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

    WaitKind kind() const { return kind_; }
    double seconds() const { return seconds_; }
    std::function<bool()>& condition() { return until_; }

private:
    WaitAwaiter(WaitKind kind, double seconds, std::function<bool()> until = {})
        : kind_(kind), seconds_(seconds), until_(std::move(until)) {}
    friend WaitAwaiter wait(double);
    friend WaitAwaiter nextFrame();
    friend WaitAwaiter waitRealtime(double);
    template <class Condition>
    friend WaitAwaiter waitUntil(Condition&&);

    WaitKind kind_;
    double seconds_;
    std::function<bool()> until_;
};

// Seconds of game time (stretched by the time scale). wait(0) resumes on the next frame.
inline WaitAwaiter wait(double seconds) {
    return seconds > 0 ? WaitAwaiter(WaitKind::GameTime, seconds) : WaitAwaiter(WaitKind::NextFrame, 0);
}
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
// Unscaled seconds: for the runtime's own use (loading screens never freeze).
inline WaitAwaiter waitRealtime(double seconds) { return {WaitKind::RealTime, seconds}; }

// A condition written in place in `co_await waitUntil(...)` is a temporary of the co_await
// expression, and g++ 12 runs its destructor twice once the routine suspends: a captured
// shared_ptr loses a reference it never had (a use-after-free at the next release). So a
// condition passed as a temporary must have nothing to destroy: it captures references,
// pointers or `this` (the routine's locals live as long as its wait). A condition that owns
// values is named first and passed by name; it is copied.
template <class Condition>
concept SafeWaitCondition =
    std::is_invocable_r_v<bool, Condition&> &&
    (std::is_lvalue_reference_v<Condition> || std::is_trivially_destructible_v<std::remove_cvref_t<Condition>>);

// Checked once a frame; only such routines cost anything while they wait.
template <class Condition>
WaitAwaiter waitUntil(Condition&& condition) {
    static_assert(SafeWaitCondition<Condition>,
                  "waitUntil: a condition passed as a temporary may capture only references, pointers "
                  "and `this`; name a condition that owns values and pass it by name");
    return {WaitKind::Until, 0, std::function<bool()>(std::forward<Condition>(condition))};
}

}  // namespace scope
