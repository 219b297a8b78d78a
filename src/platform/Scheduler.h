#pragma once
// Keeps started routines and wakes them. Game-time and real-time waits sit in timer wheels
// (TimerWheel.h), so a waiting routine costs nothing per frame and a wait that ends costs the
// same however many wait; next-frame waits sit in a list that is swapped once per frame.
#include <functional>
#include <string>
#include <vector>

#include "platform/Routine.h"
#include "platform/TimerWheel.h"

namespace scope {

class Scheduler {
public:
    using ErrorSink = std::function<void(const std::string&)>;
    explicit Scheduler(ErrorSink onError = {}) : onError_(std::move(onError)) {}
    ~Scheduler();

    // Registers the routine for `owner` and runs it to its first wait.
    RoutineHandle start(Routine r, Component* owner);
    void stop(RoutineHandle h);
    bool running(RoutineHandle h) const;

    // Resumes every routine whose wait has ended at (gameTime, realTime) on `frame`.
    void resumeDue(double gameTime, double realTime, uint64_t frame);

    // Clocks the awaiters read when a wait starts.
    double gameTime = 0;
    double realTime = 0;
    uint64_t frame = 0;

    size_t liveCount() const { return live_; }
    void suspendOn(Routine::Handle h, WaitAwaiter& w);  // called by WaitAwaiter

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool alive = false;
        bool stopRequested = false;
    };
    struct Waiter {
        uint32_t id, generation;
        uint64_t frame;
    };
    struct Poller {
        uint32_t id, generation;
        std::function<bool()> until;
    };
    using Timer = TimerWheel::Timer;

    void resume(uint32_t id);
    void resumeTimers(TimerWheel& wheel, double now);
    void finish(uint32_t id);
    bool valid(uint32_t id, uint32_t gen) const {
        return id < slots_.size() && slots_[id].alive && slots_[id].generation == gen;
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1);
    std::vector<uint32_t> free_;
    TimerWheel gameTimers_, realTimers_;
    std::vector<Timer> due_;  // the timers of the pass being resumed
    std::vector<Waiter> nextFrame_, nextFrameSwap_;
    std::vector<Poller> pollers_;
    uint64_t seq_ = 0;
    uint32_t current_ = 0;
    std::vector<uint32_t> stack_;  // routines being resumed, innermost last
    size_t live_ = 0;
    ErrorSink onError_;
};

}  // namespace scope
