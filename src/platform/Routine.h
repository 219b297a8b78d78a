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

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Seconds of game time (stretched by the time scale). wait(0) resumes on the next frame.
inline WaitAwaiter wait(double seconds) {
    return seconds > 0 ? WaitAwaiter{WaitKind::GameTime, seconds, {}} : WaitAwaiter{WaitKind::NextFrame, 0, {}};
}
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Unscaled seconds: for the runtime's own use (loading screens never freeze).
inline WaitAwaiter waitRealtime(double seconds) { return {WaitKind::RealTime, seconds, {}}; }
// Checked once a frame; only such routines cost anything while they wait.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {WaitKind::Until, 0, std::move(condition)};
}

}  // namespace scope
