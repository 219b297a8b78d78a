/*
 * Runs coroutines that pause on waits and resumes them once those waits end. start() gives a
 * routine a slot and runs it to its first wait, suspendOn() files that wait under the slot's id
 * and generation, and resumeDue() goes through the queues and resumes what is due. When a routine
 * ends its slot is reused under a higher generation, so handles and queued waits left from the old
 * routine no longer match and are passed over.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Component.h"

namespace scope {

void WaitAwaiter::await_suspend(Routine::Handle h) { h.promise().scheduler->suspendOn(h, *this); }

Scheduler::~Scheduler() {
    // Frames of ended routines were destroyed in finish(), so only slots still alive hold one.
    for (uint32_t id = 1; id < slots_.size(); ++id)
        if (slots_[id].alive) slots_[id].handle.destroy();
}

RoutineHandle Scheduler::start(Routine r, Component* owner) {
    Routine::Handle h = r.release();
    if (!h) return {};
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        // slots_ begins with one unused entry, so ids start at 1 and current_ == 0 means that
        // nothing is being resumed.
        id = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[id];
    s.handle = h;
    s.owner = owner;
    s.alive = true;
    s.stopRequested = false;
    h.promise().scheduler = this;
    h.promise().id = id;
    ++live_;
    RoutineHandle rh{id, s.generation};
    // Recorded before the first resume, because a routine that ends without waiting is taken off
    // this list by finish() inside resume().
    if (owner) owner->routines_.push_back(rh);
    resume(id);
    return rh;
}

bool Scheduler::running(RoutineHandle h) const { return valid(h.id, h.generation); }

void Scheduler::stop(RoutineHandle h) {
    if (!valid(h.id, h.generation)) return;
    Slot& s = slots_[h.id];
    if (s.handle && !s.handle.done() && s.stopRequested == false && current_ != 0) {
        // A routine on the resume stack cannot be destroyed under its own feet: it ends as
        // soon as it next suspends.
        for (uint32_t c : stack_)
            if (c == h.id) { s.stopRequested = true; return; }
    }
    finish(h.id);
}

void Scheduler::resume(uint32_t id) {
    stack_.push_back(id);
    uint32_t prev = current_;
    current_ = id;
    slots_[id].handle.resume();
    current_ = prev;
    stack_.pop_back();
    // Looked up only now: the routine may have started others and made slots_ reallocate.
    Slot& s = slots_[id];
    if (!s.alive) return;
    if (s.handle.done() || s.stopRequested) {
        if (auto err = s.handle.promise().error) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            if (onError_) onError_("Unhandled error in routine: " + what);
        }
        finish(id);
    }
}

void Scheduler::finish(uint32_t id) {
    Slot& s = slots_[id];
    Component* owner = s.owner;
    // Kept from before the increment, since the owner's list holds the handle with the old
    // generation.
    uint32_t gen = s.generation;
    s.handle.destroy();
    s.handle = {};
    s.alive = false;
    s.owner = nullptr;
    ++s.generation;
    free_.push_back(id);
    --live_;
    if (owner) {
        auto& v = owner->routines_;
        auto it = std::find_if(v.begin(), v.end(),
                               [&](const RoutineHandle& r) { return r.id == id && r.generation == gen; });
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    }
}

void Scheduler::suspendOn(Routine::Handle h, WaitAwaiter& w) {
    uint32_t id = h.promise().id;
    uint32_t gen = slots_[id].generation;
    switch (w.kind()) {
        case WaitKind::GameTime:
            // At gameTime 10, a wait of 0.5 s is filed for 10.5; seq_ puts equal deadlines in
            // start order.
            gameTimers_.add({gameTime + w.seconds(), seq_++, id, gen});
            break;
        case WaitKind::RealTime:
            realTimers_.add({realTime + w.seconds(), seq_++, id, gen});
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back({id, gen, frame});
            break;
        case WaitKind::Until:
            pollers_.push_back({id, gen, std::move(w.condition())});
            break;
    }
}

void Scheduler::resumeTimers(TimerWheel& wheel, double now) {
    // The timers due are taken out before any of them resumes, so a wait started during this
    // pass waits for a later frame even if its deadline already passed (a wait never ends
    // within the frame it began). They resume earliest deadline first, then in start order.
    due_.clear();
    wheel.takeDue(now, due_);
    // Each resume reads its routine's slot and coroutine frame, scattered in memory: both are
    // fetched a few timers ahead.
    constexpr size_t kAhead = 8;
    const size_t n = due_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && due_[i + kAhead].id < slots_.size()) __builtin_prefetch(&slots_[due_[i + kAhead].id]);
        // At i = 4 this reads the handle in the slot of timer 8, which was requested at i = 0.
        if (i + kAhead / 2 < n && due_[i + kAhead / 2].id < slots_.size())
            if (void* frame = slots_[due_[i + kAhead / 2].id].handle.address()) __builtin_prefetch(frame);
        const Timer& t = due_[i];
        // Checked just before the resume, as an earlier one in this loop may have stopped this
        // routine.
        if (valid(t.id, t.generation)) resume(t.id);
    }
}

void Scheduler::resumeDue(double gt, double rt, uint64_t f) {
    // Set first, so waits begun during this pass count from the new readings.
    gameTime = gt;
    realTime = rt;
    frame = f;

    // Next-frame waits queued before this frame.
    if (!nextFrame_.empty()) {
        nextFrameSwap_.clear();
        std::swap(nextFrame_, nextFrameSwap_);
        for (const Waiter& w : nextFrameSwap_) {
            // A wait queued on frame 7 resumes at frame 8; a second pass for frame 7 puts it back.
            if (w.frame < f) {
                if (valid(w.id, w.generation)) resume(w.id);
            } else {
                nextFrame_.push_back(w);
            }
        }
    }

    resumeTimers(gameTimers_, gt);
    resumeTimers(realTimers_, rt);

    if (!pollers_.empty()) {
        std::vector<Poller> polled;
        // Emptied first, so conditions added by resumed routines wait for the next pass instead of
        // growing the list being walked.
        polled.swap(pollers_);
        for (Poller& p : polled) {
            if (!valid(p.id, p.generation)) continue;
            bool ready = false;
            try {
                ready = p.until();
            } catch (...) {
                // A condition that throws ends its wait: the exception is dropped and the routine
                // goes on.
                ready = true;
            }
            if (ready)
                resume(p.id);
            else
                pollers_.push_back(std::move(p));
        }
    }
}

}  // namespace scope
