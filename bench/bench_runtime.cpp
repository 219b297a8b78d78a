// Frame costs of the runtime core, against the goals it must meet on a player's machine:
//   - every-frame hooks: at most 3 ns per behaviour and at most twice a plain loop of virtual
//     calls over as many heap objects (1,000, 10,000 and 100,000 behaviours);
//   - a routine resumed after `co_await nextFrame()`: at most 150 ns each;
//   - a routine resumed after a timed wait: at most 150 ns each with 100,000 routines waiting,
//     measured next to a minimal timer heap that resumes bare coroutines;
//   - 100,000 routines parked on long game-time waits: at most 0.05 ms of the frame.
// The fixed cost of a frame (clock, systems, scheduler, commit) is measured on an empty
// runtime in the same loop and taken off, so the counters give the cost per behaviour or per
// routine alone. Links with scopeline_platform and benchmark::benchmark_main.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "platform/MemorySettings.h"
#include "platform/Runtime.h"

namespace scope::bench {

constexpr float kFrameSeconds = 1.0f / 60;  // s of unscaled time per frame

// The smallest behaviour with an every-frame hook: it only counts.
class Ticker : public Behaviour {
    SCOPE_COMPONENT(Ticker, Behaviour)
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

// Starts routines on demand; has no hooks of its own, so it never joins the every-frame list.
class RoutineHost : public Behaviour {
    SCOPE_COMPONENT(RoutineHost, Behaviour)
public:
    Routine everyFrame() {
        for (;;) {
            ++resumes;
            co_await nextFrame();
        }
    }
    Routine longWait(double seconds) {
        for (;;) {
            ++resumes;
            co_await wait(seconds);
        }
    }
    Routine timedWaits(double seconds) {
        for (;;) {
            co_await wait(seconds);
            ++resumes;
        }
    }
    long resumes = 0;
};

SCOPE_REGISTER(Ticker);
SCOPE_REGISTER(RoutineHost);

// The baseline: a hand-written loop of virtual calls, one heap object per entry. Two derived
// types exist so the compiler cannot turn the call into a direct one.
struct Tickable {
    virtual ~Tickable() = default;
    virtual void tick() = 0;
};
struct CountingTickable : Tickable {
    void tick() override { ++ticks; }
    int ticks = 0;
};
struct IdleTickable : Tickable {
    void tick() override {}
};

[[gnu::noinline]] void tickAll(const std::vector<Tickable*>& all) {
    for (Tickable* t : all) t->tick();
}

std::vector<std::unique_ptr<Tickable>> makeTickables(int n) {
    std::vector<std::unique_ptr<Tickable>> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) v.push_back(std::make_unique<CountingTickable>());
    v.push_back(std::make_unique<IdleTickable>());
    return v;
}

std::unique_ptr<Runtime> makeRuntime() {
    return std::make_unique<Runtime>(Runtime::Config{{}, 1}, std::make_unique<MemorySettings>());
}

// `objects` scene objects with one Ticker each, every one already on the every-frame list.
std::unique_ptr<Runtime> runtimeWithTickers(int objects) {
    auto rt = makeRuntime();
    for (int i = 0; i < objects; ++i) rt->CreateObject("Ticker " + std::to_string(i))->AddComponent<Ticker>();
    rt->frame(kFrameSeconds);  // first-frame calls move them onto the every-frame list
    rt->frame(kFrameSeconds);  // and the list is compacted once
    return rt;
}

using Clock = std::chrono::steady_clock;
double nanos(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

// Frame of the loaded runtime minus the frame of an empty one, timed side by side so both see
// the same machine state. Iteration time is the difference (manual time).
struct Differential {
    double loaded = 0, empty = 0;  // ns summed over iterations
    template <class F>
    void step(benchmark::State& state, Runtime& full, Runtime& bare, F&& between) {
        auto t0 = Clock::now();
        full.frame(kFrameSeconds);
        auto t1 = Clock::now();
        bare.frame(kFrameSeconds);
        auto t2 = Clock::now();
        between();
        double l = nanos(t1 - t0), e = nanos(t2 - t1);
        loaded += l;
        empty += e;
        state.SetIterationTime(std::max(l - e, 0.0) * 1e-9);
    }
};

// ---- every-frame hooks ------------------------------------------------------------------------

void BM_EveryFrameHooks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto full = runtimeWithTickers(n);
    auto bare = makeRuntime();
    auto tickables = makeTickables(n);
    std::vector<Tickable*> plain;
    for (auto& t : tickables) plain.push_back(t.get());
    plain.pop_back();  // the idle one only exists to keep the call virtual

    if (full->updateListSize() != static_cast<size_t>(n)) {
        state.SkipWithError("the behaviours did not all join the every-frame list");
        return;
    }
    Differential d;
    double plainNs = 0;
    for (auto _ : state) {
        d.step(state, *full, *bare, [&] {
            auto p0 = Clock::now();
            tickAll(plain);
            plainNs += nanos(Clock::now() - p0);
        });
    }
    const double iters = static_cast<double>(state.iterations());
    const double perBehaviour = (d.loaded - d.empty) / iters / n;
    const double perPlain = plainNs / iters / n;
    state.counters["ns_per_behaviour"] = perBehaviour;
    state.counters["plain_ns_per_call"] = perPlain;
    state.counters["ratio_to_plain"] = perPlain > 0 ? perBehaviour / perPlain : 0;
    state.counters["empty_frame_ns"] = d.empty / iters;
}
BENCHMARK(BM_EveryFrameHooks)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline alone, for reading next to the line above.
void BM_PlainVirtualLoop(benchmark::State& state) {
    auto tickables = makeTickables(static_cast<int>(state.range(0)));
    std::vector<Tickable*> plain;
    for (auto& t : tickables) plain.push_back(t.get());
    plain.pop_back();
    for (auto _ : state) tickAll(plain);
    // Seconds per call, printed with an SI prefix ("1.2n" is 1.2 ns).
    state.counters["s_per_call"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The fixed cost of one frame with nothing in the scene.
void BM_EmptyFrame(benchmark::State& state) {
    auto rt = makeRuntime();
    for (auto _ : state) rt->frame(kFrameSeconds);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

// ---- routines ---------------------------------------------------------------------------------

// `routines` routines spread over `owners` objects, each started by `start`.
template <class Start>
std::unique_ptr<Runtime> runtimeWithRoutines(int owners, int routines, Start&& start) {
    auto rt = makeRuntime();
    std::vector<RoutineHost*> hosts;
    for (int i = 0; i < owners; ++i) hosts.push_back(rt->CreateObject("Host " + std::to_string(i))->AddComponent<RoutineHost>());
    for (int r = 0; r < routines; ++r) start(*hosts[r % owners], r);
    rt->frame(kFrameSeconds);
    rt->frame(kFrameSeconds);
    return rt;
}

void BM_RoutineResumeNextFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto full = runtimeWithRoutines(n / 10, n, [](RoutineHost& h, int) { h.StartRoutine(h.everyFrame()); });
    auto bare = makeRuntime();
    if (full->scheduler().liveCount() != static_cast<size_t>(n)) {
        state.SkipWithError("not every routine is running");
        return;
    }
    Differential d;
    for (auto _ : state) d.step(state, *full, *bare, [] {});
    long resumes = 0;
    for (RoutineHost* h : full->FindObjectsOfType<RoutineHost>()) resumes += h->resumes;
    if (resumes < static_cast<long>(state.iterations()) * n) {
        state.SkipWithError("a routine missed a frame");
        return;
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["ns_per_resume"] = (d.loaded - d.empty) / iters / n;
    state.counters["empty_frame_ns"] = d.empty / iters;
}
BENCHMARK(BM_RoutineResumeNextFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- timed waits ----------------------------------------------------------------------------

// The baseline: a minimal timer heap (deadline, start order, handle) that resumes bare
// coroutines, each adding one to a counter and waiting again, as a hand-written game loop would.
struct BareHeap {
    struct Entry {
        double deadline;
        uint64_t seq;
        std::coroutine_handle<> h;
        bool operator>(const Entry& o) const { return deadline != o.deadline ? deadline > o.deadline : seq > o.seq; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    double now = 0;
    uint64_t seq = 0;
    long resumes = 0;
    [[gnu::noinline]] void run(double until) {
        now = until;
        while (!heap.empty() && heap.top().deadline <= now) {
            std::coroutine_handle<> h = heap.top().h;
            heap.pop();
            h.resume();
        }
    }
};
struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};
struct BareWait {
    BareHeap& heap;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { heap.heap.push({heap.now + seconds, heap.seq++, h}); }
    void await_resume() const noexcept {}
};
BareTask bareTimedWaits(BareHeap& heap, double seconds) {
    for (;;) {
        co_await BareWait{heap, seconds};
        ++heap.resumes;
    }
}

// Each routine waits its own time, 0.5 to 1.5 s of game time (fixed seed), again and again:
// about n / 60 resumes a frame, in no order of memory. The routines' waits are spread over a
// whole cycle before timing starts.
std::vector<double> waitTimes(int n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(0.5, 1.5);
    std::vector<double> v(n);
    for (double& s : v) s = d(gen);
    return v;
}

void BM_TimedWaitResume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> times = waitTimes(n);
    auto full = runtimeWithRoutines(std::max(n / 100, 1), n, [&](RoutineHost& h, int r) {
        h.StartRoutine(h.timedWaits(times[r]));
    });
    auto bare = makeRuntime();
    BareHeap heap;
    std::vector<BareTask> tasks;
    tasks.reserve(n);
    for (int r = 0; r < n; ++r) tasks.push_back(bareTimedWaits(heap, times[r]));
    if (full->scheduler().liveCount() != static_cast<size_t>(n)) {
        state.SkipWithError("not every routine is running");
        return;
    }
    double clock = 0;
    for (int f = 0; f < 100; ++f) {  // one whole cycle of waits on both sides
        full->frame(kFrameSeconds);
        heap.run(clock += kFrameSeconds);
    }
    auto hostResumes = [&] {
        long sum = 0;
        for (RoutineHost* h : full->FindObjectsOfType<RoutineHost>()) sum += h->resumes;
        return sum;
    };
    const long before = hostResumes(), bareBefore = heap.resumes;
    Differential d;
    double heapNs = 0;
    for (auto _ : state) {
        d.step(state, *full, *bare, [&] {
            auto p0 = Clock::now();
            heap.run(clock += kFrameSeconds);
            heapNs += nanos(Clock::now() - p0);
        });
    }
    const double resumes = static_cast<double>(hostResumes() - before);
    const double bareResumes = static_cast<double>(heap.resumes - bareBefore);
    for (BareTask& t : tasks) t.h.destroy();
    // A wait is a whole number of frames, so a short probing run may see no wait end.
    if (resumes <= 0 || bareResumes <= 0) return;
    const double perResume = (d.loaded - d.empty) / resumes;
    const double perHeapResume = heapNs / bareResumes;
    state.counters["ns_per_resume"] = perResume;
    state.counters["heap_ns_per_resume"] = perHeapResume;
    state.counters["ratio_to_heap"] = perResume / perHeapResume;
    state.counters["resumes_per_frame"] = resumes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimedWaitResume)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Parked routines wake between 1e8 s and 1e9 s of game time from now: later than a run of the
// library's maximum 1e9 frames of 1/60 s reaches, so the frame pays only for keeping them. The whole frame is timed (its
// fixed part is BM_EmptyFrame); timing the difference alone would let the iteration count run
// away and the game clock reach the waits.
void BM_ParkedRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto rt = runtimeWithRoutines(n / 100, n, [n](RoutineHost& h, int r) {
        h.StartRoutine(h.longWait(1e8 + 9e8 * r / n));
    });
    if (rt->scheduler().liveCount() != static_cast<size_t>(n)) {
        state.SkipWithError("not every routine is running");
        return;
    }
    for (auto _ : state) rt->frame(kFrameSeconds);
    long resumes = 0;
    for (RoutineHost* h : rt->FindObjectsOfType<RoutineHost>()) resumes += h->resumes;
    if (resumes != n) state.SkipWithError("a parked routine woke up: the run outlasted its wait");
}
BENCHMARK(BM_ParkedRoutines)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace scope::bench
