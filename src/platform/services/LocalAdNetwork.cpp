/*
 * Simulates an ad network inside the process: loads, full-screen ads and banner or MRec views
 * change state in Impl, and their results are queued as events with a due time. update() takes the
 * due events out, sorts them and calls the game's handlers. A load's fill is decided when it is
 * requested, but the ad unit becomes ready only when the result is delivered. Loads are accepted
 * after setSdkKey(), initialize() and a later update that delivers the initialised event, in that
 * order. A full-screen ad stays up until closeShown() is called.
 */
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <random>
#include <sstream>
#include <utility>

namespace scope {

namespace {

enum class EventKind {
    Initialized,
    LoadResult,  // ends a pending load: readiness is decided on delivery
    Loaded,      // re-load of an ad unit that was already ready
    LoadFailed,  // refused at the call (not initialised, bad ad unit id)
    DisplayFailed,
    Displayed,
    Clicked,
    Hidden,
    Reward,
    RevenuePaid,
};

std::string_view eventName(EventKind kind) {
    switch (kind) {
        case EventKind::Initialized: return "initialised";
        case EventKind::LoadResult:
        case EventKind::Loaded: return "loaded";
        case EventKind::LoadFailed: return "load failed";
        case EventKind::DisplayFailed: return "display failed";
        case EventKind::Displayed: return "displayed";
        case EventKind::Clicked: return "clicked";
        case EventKind::Hidden: return "hidden";
        case EventKind::Reward: return "received reward";
        case EventKind::RevenuePaid: return "revenue paid";
    }
    return "unknown";
}

// Carries what its handler will receive, copied at queue time, so a later change to the settings
// does not alter an event already queued. loadId and filled are used by LoadResult only.
struct Event {
    double due = 0.0;  // seconds, update() clock
    // Breaks ties on due, which keeps events of one moment in the order they were queued.
    std::uint64_t seq = 0;
    EventKind kind = EventKind::Initialized;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit;
    AdInfo info;
    AdError error;
    AdReward reward;
    std::uint64_t loadId = 0;
    bool filled = false;
};

// Load state of one ad unit: Idle to Loading at a request, Loading to Ready or back to Idle when
// the result is delivered, Ready to Idle when a full-screen ad is shown. Views keep their unit
// Ready while they display it.
struct UnitState {
    enum class Stage { Idle, Loading, Ready };
    Stage stage = Stage::Idle;
    std::uint64_t loadId = 0;  // matches the pending LoadResult; stale results are dropped
};

struct View {
    AdPosition position = AdPosition::BottomCenter;
    bool visible = false;
    bool onScreen = false;  // visible with an ad loaded: counted as one display
};

// The one full-screen ad on screen. It keeps its own copy of the names because the events raised
// on click and close need them.
struct Shown {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnit;
    std::string placement;
    double since = 0.0;
};

// Formats index the per-format arrays, so a value cast from a bad integer has to be caught here
// before it is used as an index.
bool validFormat(AdFormat format) {
    const int i = static_cast<int>(format);
    return i >= 0 && i < kAdFormatCount;
}

// Also used for revenue amounts. NaN and infinity fail, 0 passes: an event with zero latency is
// delivered by the next update.
bool validDuration(double seconds) { return std::isfinite(seconds) && seconds >= 0.0; }

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string formatName(AdFormat format) {
    return validFormat(format) ? std::string(toString(format))
                               : "unknown ad format " + std::to_string(static_cast<int>(format));
}

}  // namespace

// Holds all state of the network. The format is the first index of the arrays, so the same ad unit
// id under two formats is two separate units.
struct LocalAdNetwork::Impl {
    enum class InitStage { None, Pending, Done };

    ServiceLogger logger;
    LocalAdNetworkSettings settings;
    std::string sdkKey;
    InitStage init = InitStage::None;
    std::function<void()> initializedHandler;
    std::array<AdEventHandlers, kAdFormatCount> handlers;
    std::array<std::map<std::string, UnitState, std::less<>>, kAdFormatCount> units;
    std::array<std::map<std::string, View, std::less<>>, kAdFormatCount> views;
    // Visibility asked for before the view was created; applied by create.
    std::array<std::map<std::string, bool, std::less<>>, kAdFormatCount> visibilityWishes;
    // Set by show() and cleared by closeShown(), not by time passing; while it is set, no other
    // full-screen ad can start.
    std::optional<Shown> shown;
    std::vector<Event> queue;
    std::uint64_t nextSeq = 0;
    std::uint64_t nextLoadId = 0;
    // Highest time accepted by update(). Latencies count from here, so a load made between two
    // frames is timed from the earlier one.
    double now = 0.0;
    bool delivering = false;
    std::mt19937_64 rng;
    std::function<double()> randomSource;

    // s stays as given while settings is corrected field by field, so a bad value costs only
    // itself: a load latency of -1 falls back to the default for that format and the other formats
    // keep theirs.
    Impl(LocalAdNetworkSettings s, ServiceLogFn log) : logger("ad network", std::move(log)), rng(s.seed) {
        const LocalAdNetworkSettings defaults;
        settings = s;
        if (!validDuration(s.initLatencySeconds)) {
            logger.error("settings: init latency " + number(s.initLatencySeconds) +
                         " s is not a duration >= 0; using " + number(defaults.initLatencySeconds) + " s");
            settings.initLatencySeconds = defaults.initLatencySeconds;
        }
        for (int i = 0; i < kAdFormatCount; ++i) {
            const std::string name(toString(static_cast<AdFormat>(i)));
            if (!validDuration(s.loadLatencySeconds[i])) {
                logger.error("settings: " + name + " load latency " + number(s.loadLatencySeconds[i]) +
                             " s is not a duration >= 0; using " + number(defaults.loadLatencySeconds[i]) + " s");
                settings.loadLatencySeconds[i] = defaults.loadLatencySeconds[i];
            }
            if (!validDuration(s.revenueUsd[i])) {
                logger.error("settings: " + name + " revenue " + number(s.revenueUsd[i]) +
                             " USD is not an amount >= 0; using " + number(defaults.revenueUsd[i]) + " USD");
                settings.revenueUsd[i] = defaults.revenueUsd[i];
            }
        }
        if (!validDuration(s.watchSeconds)) {
            logger.error("settings: watch length " + number(s.watchSeconds) + " s is not a duration >= 0; using " +
                         number(defaults.watchSeconds) + " s");
            settings.watchSeconds = defaults.watchSeconds;
        }
        if (s.rewardAmount < 0) {
            logger.error("settings: reward amount " + std::to_string(s.rewardAmount) + " is negative; using " +
                         std::to_string(defaults.rewardAmount));
            settings.rewardAmount = defaults.rewardAmount;
        }
    }

    // Blanks the SDK key and every known ad unit id in text this class did not write itself
    // (exception messages from the game's handlers).
    std::string redact(std::string text) const {
        // The search resumes 8 characters on, the length of the replacement, so the replacement is
        // not searched again and a secret that occurs in it cannot loop forever. The empty check
        // is needed because an empty string is found at each position.
        auto blank = [&text](const std::string& secret) {
            if (secret.empty()) return;
            for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 8))
                text.replace(at, secret.size(), "<hidden>");
        };
        blank(sdkKey);
        for (int i = 0; i < kAdFormatCount; ++i) {
            for (const auto& [unit, state] : units[i]) blank(unit);
            for (const auto& [unit, view] : views[i]) blank(unit);
            for (const auto& [unit, wish] : visibilityWishes[i]) blank(unit);
        }
        if (shown) blank(shown->adUnit);
        return text;
    }

    bool checkFormat(AdFormat format, std::string_view operation) const {
        if (validFormat(format)) return true;
        logger.error(std::string(operation) + ": " + formatName(format) + "; ignored");
        return false;
    }

    AdInfo infoFor(AdFormat format, std::string_view placement = {}) const {
        AdInfo info;
        info.format = format;
        info.revenue = settings.revenueUsd[static_cast<int>(format)];
        info.placement = std::string(placement);
        return info;
    }

    // The delay counts from the last update time: at now = 2.0 a latency of 0.5 is due at 2.5. The
    // returned reference points into the queue vector, so it has to be filled in before the next
    // enqueue, which may reallocate.
    Event& enqueue(EventKind kind, AdFormat format, std::string_view adUnit, double delaySeconds) {
        Event e;
        e.due = now + delaySeconds;
        e.seq = nextSeq++;
        e.kind = kind;
        e.format = format;
        e.adUnit = std::string(adUnit);
        e.info = infoFor(format);
        queue.push_back(std::move(e));
        return queue.back();
    }

    void enqueueFailure(EventKind kind, AdFormat format, std::string_view adUnit, AdErrorCode code,
                        std::string message, std::string_view placement = {}) {
        Event& e = enqueue(kind, format, adUnit, 0.0);
        e.info.placement = std::string(placement);
        e.error = AdError{code, std::move(message)};
    }

    // One number in [0, 1) per probability-fill request.
    double draw() {
        // A source set by the game replaces the generator and leaves its state untouched.
        // Otherwise the shift leaves 0 to 2^53 - 1, so the largest result is 1 - 2^-53, just below
        // 1.
        if (randomSource) return randomSource();
        // 53 random bits scaled to [0, 1): the same sequence on every standard library, which
        // std::uniform_real_distribution does not promise.
        return static_cast<double>(rng() >> 11) * 0x1.0p-53;
    }

    // Always and Never return without a draw, so they leave the random sequence where it was. With
    // a chance of 0.25 a draw of 0.2 fills and 0.25 does not; a chance of 1 fills on each valid
    // draw, since draws stay below 1.
    bool decideFill(AdFormat format) {
        const AdFill& f = settings.fill[static_cast<int>(format)];
        switch (f.kind()) {
            case AdFill::Kind::Always: return true;
            case AdFill::Kind::Never: return false;
            case AdFill::Kind::Probability: break;
        }
        const double r = draw();
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        if (!(r >= 0.0 && r < 1.0)) {
            logger.error("random source returned " + number(r) + ", outside [0, 1); this " +
                         std::string(toString(format)) + " request gets no fill");
            return false;
        }
        return r < f.chance();
    }

    // Shared by load() and view creation. Refusals are queued as LoadFailed and create no unit
    // entry; an accepted load goes on according to the unit's stage.
    void startLoad(AdFormat format, std::string_view adUnit) {
        const std::string name(toString(format));
        if (adUnit.empty()) {
            logger.error(name + " load with an empty ad unit id; reporting load failed");
            enqueueFailure(EventKind::LoadFailed, format, adUnit, AdErrorCode::InvalidRequest,
                           "empty ad unit id");
            return;
        }
        if (init != InitStage::Done) {
            logger.warning(name + " load before the ad network finished initialising; reporting load failed");
            enqueueFailure(EventKind::LoadFailed, format, adUnit, AdErrorCode::NotInitialized,
                           "the ad network is not initialised yet");
            return;
        }
        const int fi = static_cast<int>(format);
        auto it = units[fi].find(adUnit);
        if (it == units[fi].end()) it = units[fi].emplace(std::string(adUnit), UnitState{}).first;
        UnitState& unit = it->second;
        const double latency = settings.loadLatencySeconds[fi];
        switch (unit.stage) {
            // One load per unit is pending at a time. This request gets no event of its own; the
            // pending one answers for both.
            case UnitState::Stage::Loading:
                logger.warning(name + " load ignored: a load for this ad unit is already pending");
                return;
            case UnitState::Stage::Ready:
                // An ad already held is announced again after the usual latency, with no new fill
                // decision and no change of stage, so it can be shown meanwhile.
                enqueue(EventKind::Loaded, format, adUnit, latency);
                return;
            case UnitState::Stage::Idle: break;
        }
        unit.stage = UnitState::Stage::Loading;
        // Ids start at 1 and go up with each load, so a result from an earlier life of the unit
        // cannot match: after destroying and recreating a view, the unit waits for load 2 and the
        // result of load 1 is dropped.
        unit.loadId = ++nextLoadId;
        Event& e = enqueue(EventKind::LoadResult, format, adUnit, latency);
        e.loadId = unit.loadId;
        // Decided now rather than on delivery, so a setFill() during the latency affects only
        // later loads.
        e.filled = decideFill(format);
        if (!e.filled) e.error = AdError{AdErrorCode::NoFill, "no fill"};
    }

    bool ready(AdFormat format, std::string_view adUnit) const {
        const auto& m = units[static_cast<int>(format)];
        const auto it = m.find(adUnit);
        return it != m.end() && it->second.stage == UnitState::Stage::Ready;
    }

    // A view that just became visible with an ad in it counts as one display.
    void refreshView(AdFormat format, std::string_view adUnit) {
        // Compares the new state with the last one and reacts to the change from off to on.
        // Showing a loaded banner queues displayed and revenue paid, hiding it queues nothing, and
        // showing it again queues both again. It has to run after a change of visibility or
        // readiness that could turn a view on.
        auto& m = views[static_cast<int>(format)];
        const auto it = m.find(adUnit);
        if (it == m.end()) return;
        View& v = it->second;
        const bool onScreen = v.visible && ready(format, adUnit);
        if (onScreen && !v.onScreen) {
            // When this runs during delivery of a load result, both events wait for the next
            // update, after the loaded handler has been called.
            enqueue(EventKind::Displayed, format, adUnit, 0.0);
            enqueue(EventKind::RevenuePaid, format, adUnit, 0.0);
        }
        v.onScreen = onScreen;
    }

    void createView(AdFormat format, std::string_view adUnit, AdPosition position) {
        const std::string name(toString(format));
        if (adUnit.empty()) {
            logger.error("create " + name + " with an empty ad unit id; ignored");
            return;
        }
        const int fi = static_cast<int>(format);
        auto it = views[fi].find(adUnit);
        if (it != views[fi].end()) {
            logger.warning(name + " already created; position updated");
            // A second create moves the view and keeps its ad and visibility; no new load starts.
            it->second.position = position;
            return;
        }
        View v;
        v.position = position;
        const auto wish = visibilityWishes[fi].find(adUnit);
        if (wish != visibilityWishes[fi].end()) {
            v.visible = wish->second;
            visibilityWishes[fi].erase(wish);
        }
        views[fi].emplace(std::string(adUnit), v);
        startLoad(format, adUnit);
        // Matters when the unit was already Ready, as after a load() with the same format and id:
        // a view wished visible is then on screen at once. Otherwise the display waits for the
        // load result.
        refreshView(format, adUnit);
    }

    void setViewVisible(AdFormat format, std::string_view adUnit, bool visible) {
        if (adUnit.empty()) {
            logger.error(std::string(visible ? "show " : "hide ") + std::string(toString(format)) +
                         " with an empty ad unit id; ignored");
            return;
        }
        const int fi = static_cast<int>(format);
        const auto it = views[fi].find(adUnit);
        if (it == views[fi].end()) {
            auto wish = visibilityWishes[fi].find(adUnit);
            if (wish == visibilityWishes[fi].end())
                visibilityWishes[fi].emplace(std::string(adUnit), visible);
            else
                wish->second = visible;
            return;
        }
        it->second.visible = visible;
        refreshView(format, adUnit);
    }

    void destroyView(AdFormat format, std::string_view adUnit) {
        const int fi = static_cast<int>(format);
        const auto it = views[fi].find(adUnit);
        if (it == views[fi].end()) {
            logger.warning("destroy " + std::string(toString(format)) + ": no such view; ignored");
            return;
        }
        views[fi].erase(it);
        visibilityWishes[fi].erase(std::string(adUnit));
        // Forget the loaded ad and any pending load, whose result is then dropped.
        const auto unit = units[fi].find(adUnit);
        if (unit != units[fi].end()) units[fi].erase(unit);
    }

    // The map is sorted, so with several visible views the smallest ad unit id decides. Visible
    // means asked for, with or without a loaded ad.
    std::optional<AdPosition> firstVisible(AdFormat format) const {
        for (const auto& [unit, view] : views[static_cast<int>(format)])
            if (view.visible) return view.position;
        return std::nullopt;
    }

    // Handler exceptions stop here and are logged, so the remaining events of the update still go
    // out. The message leaves out the ad unit id, and the exception text passes through redact()
    // first.
    template <typename Fn, typename... Args>
    void call(const Event& e, const Fn& handler, const Args&... args) {
        if (!handler) return;
        // Copied so a handler may replace its own handler set without destroying itself.
        const Fn fn = handler;
        try {
            fn(args...);
        } catch (const std::exception& ex) {
            logger.error("a " + std::string(toString(e.format)) + " '" + std::string(eventName(e.kind)) +
                         "' handler threw: " + redact(ex.what()));
        } catch (...) {
            logger.error("a " + std::string(toString(e.format)) + " '" + std::string(eventName(e.kind)) +
                         "' handler threw a non-standard exception");
        }
    }

    void deliver(Event& e) {
        if (e.kind == EventKind::Initialized) {
            // Done is set before the handler runs, so loads it makes are accepted.
            init = InitStage::Done;
            if (!initializedHandler) return;
            // Copied, as the handler may call setInitializedHandler() and replace the function
            // that is running.
            const auto fn = initializedHandler;
            try {
                fn();
            } catch (const std::exception& ex) {
                logger.error("the initialised handler threw: " + redact(ex.what()));
            } catch (...) {
                logger.error("the initialised handler threw a non-standard exception");
            }
            return;
        }
        const int fi = static_cast<int>(e.format);
        // Handlers are looked up at delivery, so events already queued go to the set installed
        // last.
        const AdEventHandlers& h = handlers[fi];
        switch (e.kind) {
            case EventKind::LoadResult: {
                const auto it = units[fi].find(e.adUnit);
                // The view was destroyed, or a newer load replaced this one.
                if (it == units[fi].end() || it->second.stage != UnitState::Stage::Loading ||
                    it->second.loadId != e.loadId)
                    return;
                if (e.filled) {
                    // Ready is set before both calls: refreshView() reads it, and the loaded
                    // handler may call show() at once.
                    it->second.stage = UnitState::Stage::Ready;
                    refreshView(e.format, e.adUnit);
                    call(e, h.loaded, e.adUnit, e.info);
                } else {
                    // Back to Idle first, so the handler can request the same unit again; a load
                    // still marked as pending would be ignored.
                    it->second.stage = UnitState::Stage::Idle;
                    call(e, h.loadFailed, e.adUnit, e.info, e.error);
                }
                return;
            }
            case EventKind::Loaded:
                // Shown or destroyed since the re-load: nothing is loaded any more.
                if (ready(e.format, e.adUnit)) call(e, h.loaded, e.adUnit, e.info);
                return;
            case EventKind::LoadFailed: call(e, h.loadFailed, e.adUnit, e.info, e.error); return;
            case EventKind::DisplayFailed: call(e, h.displayFailed, e.adUnit, e.info, e.error); return;
            case EventKind::Displayed: call(e, h.displayed, e.adUnit, e.info); return;
            case EventKind::Clicked: call(e, h.clicked, e.adUnit, e.info); return;
            case EventKind::Hidden: call(e, h.hidden, e.adUnit, e.info); return;
            case EventKind::Reward: call(e, h.receivedReward, e.adUnit, e.info, e.reward); return;
            case EventKind::RevenuePaid: call(e, h.revenuePaid, e.adUnit, e.info); return;
            case EventKind::Initialized: return;
        }
    }

    void update(double nowSeconds) {
        if (delivering) {
            logger.error("update called from inside an ad event handler; ignored");
            return;
        }
        if (!std::isfinite(nowSeconds)) {
            logger.error("update with a non-finite time; ignored");
            return;
        }
        // Only the clock is held; events already due at the kept time are still delivered.
        if (nowSeconds < now)
            logger.warning("update time went back from " + number(now) + " s to " + number(nowSeconds) +
                           " s; keeping " + number(now) + " s");
        else
            now = nowSeconds;

        // The due events are taken out before any handler runs, so whatever handlers queue
        // waits for the next frame: a handler that retries a failed load at once cannot spin
        // inside one update.
        std::vector<Event> due;
        // Events still waiting move to the front and due ones to the back, where they are moved
        // out and erased. An event due exactly now counts as due.
        auto keep = std::stable_partition(queue.begin(), queue.end(), [&](const Event& e) { return e.due > now; });
        due.assign(std::make_move_iterator(keep), std::make_move_iterator(queue.end()));
        queue.erase(keep, queue.end());
        // Due time first, then queue order: in an update at 3.0, a load due at 1.5 goes before one
        // due at 2.0 even if it was requested later. seq is unique, so no two events tie and a
        // plain sort is enough.
        std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        delivering = true;
        for (Event& e : due) deliver(e);
        delivering = false;
    }
};

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, ServiceLogFn log)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(log))) {}

LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::setInitializedHandler(std::function<void()> handler) {
    impl_->initializedHandler = std::move(handler);
}

void LocalAdNetwork::setSdkKey(std::string key) {
    if (impl_->init != Impl::InitStage::None) {
        impl_->logger.error("the SDK key must be set before initialize(); ignored");
        return;
    }
    if (key.empty()) {
        impl_->logger.error("empty SDK key; ignored");
        return;
    }
    impl_->sdkKey = std::move(key);
}

// A repeated call returns true even while initialisation is still pending; isInitialized() tells
// when it is done.
bool LocalAdNetwork::initialize() {
    Impl& m = *impl_;
    if (m.init != Impl::InitStage::None) {
        m.logger.warning("initialize() called again; the first call stands");
        return true;
    }
    if (m.sdkKey.empty()) {
        m.logger.error("initialize() without an SDK key: call setSdkKey() first; not initialised");
        return false;
    }
    m.init = Impl::InitStage::Pending;
    // Format and ad unit are placeholders; deliver() handles this kind before it looks at them.
    m.enqueue(EventKind::Initialized, AdFormat::Interstitial, {}, m.settings.initLatencySeconds);
    return true;
}

bool LocalAdNetwork::isInitialized() const { return impl_->init == Impl::InitStage::Done; }

void LocalAdNetwork::setEventHandlers(AdFormat format, AdEventHandlers handlers) {
    if (!impl_->checkFormat(format, "setEventHandlers")) return;
    impl_->handlers[static_cast<int>(format)] = std::move(handlers);
}

void LocalAdNetwork::load(AdFormat format, std::string_view adUnit) {
    if (!impl_->checkFormat(format, "load")) return;
    impl_->startLoad(format, adUnit);
}

bool LocalAdNetwork::isReady(AdFormat format, std::string_view adUnit) const {
    return validFormat(format) && impl_->ready(format, adUnit);
}

// The first check that fails decides the error: with an ad on screen, a unit that is not loaded
// reports AlreadyShowing, not NotReady. An unknown format is only logged, as there is no handler
// set to report to.
void LocalAdNetwork::show(AdFormat format, std::string_view adUnit, std::string_view placement) {
    Impl& m = *impl_;
    if (!m.checkFormat(format, "show")) return;
    const std::string name(toString(format));
    if (!isFullScreen(format)) {
        m.logger.error("show() is for full-screen formats; use show" + std::string(format == AdFormat::Banner ? "Banner" : "MRec") +
                       "() for a " + name);
        m.enqueueFailure(EventKind::DisplayFailed, format, adUnit, AdErrorCode::InvalidRequest,
                         name + " is not a full-screen format", placement);
        return;
    }
    if (adUnit.empty()) {
        m.logger.error("show " + name + " with an empty ad unit id; reporting display failed");
        m.enqueueFailure(EventKind::DisplayFailed, format, adUnit, AdErrorCode::InvalidRequest, "empty ad unit id",
                         placement);
        return;
    }
    if (m.shown) {
        m.logger.warning("show " + name + " while a " + std::string(toString(m.shown->format)) +
                         " ad is on screen; reporting display failed");
        m.enqueueFailure(EventKind::DisplayFailed, format, adUnit, AdErrorCode::AlreadyShowing,
                         "another full-screen ad is showing", placement);
        return;
    }
    if (!m.ready(format, adUnit)) {
        m.logger.warning("show " + name + " with no ad loaded; reporting display failed");
        m.enqueueFailure(EventKind::DisplayFailed, format, adUnit, AdErrorCode::NotReady, "no ad is loaded",
                         placement);
        return;
    }
    // ready() has just found this unit, so find() cannot miss. Going back to Idle uses the ad up;
    // the game has to load again, and may do so while this ad is still on screen.
    m.units[static_cast<int>(format)].find(adUnit)->second.stage = UnitState::Stage::Idle;
    m.shown = Shown{format, std::string(adUnit), std::string(placement), m.now};
    m.enqueue(EventKind::Displayed, format, adUnit, 0.0).info.placement = std::string(placement);
    m.enqueue(EventKind::RevenuePaid, format, adUnit, 0.0).info.placement = std::string(placement);
}

void LocalAdNetwork::createBanner(std::string_view adUnit, AdPosition position) {
    impl_->createView(AdFormat::Banner, adUnit, position);
}
void LocalAdNetwork::showBanner(std::string_view adUnit) { impl_->setViewVisible(AdFormat::Banner, adUnit, true); }
void LocalAdNetwork::hideBanner(std::string_view adUnit) { impl_->setViewVisible(AdFormat::Banner, adUnit, false); }
void LocalAdNetwork::destroyBanner(std::string_view adUnit) { impl_->destroyView(AdFormat::Banner, adUnit); }
void LocalAdNetwork::createMRec(std::string_view adUnit, AdPosition position) {
    impl_->createView(AdFormat::MRec, adUnit, position);
}
void LocalAdNetwork::showMRec(std::string_view adUnit) { impl_->setViewVisible(AdFormat::MRec, adUnit, true); }
void LocalAdNetwork::hideMRec(std::string_view adUnit) { impl_->setViewVisible(AdFormat::MRec, adUnit, false); }
void LocalAdNetwork::destroyMRec(std::string_view adUnit) { impl_->destroyView(AdFormat::MRec, adUnit); }

void LocalAdNetwork::update(double nowSeconds) { impl_->update(nowSeconds); }

bool LocalAdNetwork::setFill(AdFormat format, AdFill fill) {
    if (!impl_->checkFormat(format, "setFill")) return false;
    impl_->settings.fill[static_cast<int>(format)] = fill;
    return true;
}

// The text is checked before the format, so bad text is the reported problem when both are wrong.
// formatName() is used there because the format is still unchecked.
bool LocalAdNetwork::setFill(AdFormat format, std::string_view text, std::string* error) {
    std::string why;
    const std::optional<AdFill> parsed = AdFill::parse(text, &why);
    if (!parsed) {
        impl_->logger.error(formatName(format) + ": " + why);
        if (error) *error = why;
        return false;
    }
    if (!validFormat(format)) {
        why = "setFill: " + formatName(format);
        impl_->logger.error(why + "; ignored");
        if (error) *error = why;
        return false;
    }
    return setFill(format, *parsed);
}

AdFill LocalAdNetwork::fill(AdFormat format) const {
    return validFormat(format) ? impl_->settings.fill[static_cast<int>(format)] : AdFill::never();
}

bool LocalAdNetwork::setLoadLatency(AdFormat format, double seconds) {
    if (!impl_->checkFormat(format, "setLoadLatency")) return false;
    if (!validDuration(seconds)) {
        impl_->logger.error(std::string(toString(format)) + " load latency " + number(seconds) +
                            " s is not a duration >= 0; unchanged");
        return false;
    }
    impl_->settings.loadLatencySeconds[static_cast<int>(format)] = seconds;
    return true;
}

// Has an effect only before initialize(), which reads the latency when it queues the event.
bool LocalAdNetwork::setInitLatency(double seconds) {
    if (!validDuration(seconds)) {
        impl_->logger.error("init latency " + number(seconds) + " s is not a duration >= 0; unchanged");
        return false;
    }
    impl_->settings.initLatencySeconds = seconds;
    return true;
}

bool LocalAdNetwork::setRevenue(AdFormat format, double usd) {
    if (!impl_->checkFormat(format, "setRevenue")) return false;
    if (!validDuration(usd)) {
        impl_->logger.error(std::string(toString(format)) + " revenue " + number(usd) +
                            " USD is not an amount >= 0; unchanged");
        return false;
    }
    impl_->settings.revenueUsd[static_cast<int>(format)] = usd;
    return true;
}

// Also moves the end of an ad already on screen, since watchRemaining() reads the setting afresh.
bool LocalAdNetwork::setWatchSeconds(double seconds) {
    if (!validDuration(seconds)) {
        impl_->logger.error("watch length " + number(seconds) + " s is not a duration >= 0; unchanged");
        return false;
    }
    impl_->settings.watchSeconds = seconds;
    return true;
}

// The amount is checked before either field is written, so label and amount change together or not
// at all. An amount of 0 is allowed. The reward is read when the ad closes, not when it is shown.
bool LocalAdNetwork::setReward(std::string label, int amount) {
    if (amount < 0) {
        impl_->logger.error("reward amount " + std::to_string(amount) + " is negative; unchanged");
        return false;
    }
    impl_->settings.rewardLabel = std::move(label);
    impl_->settings.rewardAmount = amount;
    return true;
}

void LocalAdNetwork::setRandomSource(std::function<double()> source) { impl_->randomSource = std::move(source); }

// Restarts the built-in sequence; it has no influence while a random source is set.
void LocalAdNetwork::reseed(std::uint64_t seed) { impl_->rng.seed(seed); }

std::optional<AdFormat> LocalAdNetwork::shownFormat() const {
    if (!impl_->shown) return std::nullopt;
    return impl_->shown->format;
}

std::optional<double> LocalAdNetwork::shownSince() const {
    if (!impl_->shown) return std::nullopt;
    return impl_->shown->since;
}

double LocalAdNetwork::watchSeconds() const { return impl_->settings.watchSeconds; }

// For an ad shown at 10 s with a watch length of 30 s, 15 s are left at 25 s and 0 at 45 s, where
// the difference would be -5. Reaching 0 closes nothing by itself.
double LocalAdNetwork::watchRemaining(double nowSeconds) const {
    if (!impl_->shown || !std::isfinite(nowSeconds)) return 0.0;
    return std::max(0.0, impl_->settings.watchSeconds - (nowSeconds - impl_->shown->since));
}

// Frees the screen at once, so the next show() may come before the hidden event is delivered. The
// caller says whether the ad was watched to the end; the elapsed time is not checked here.
bool LocalAdNetwork::closeShown(bool watchedToEnd) {
    Impl& m = *impl_;
    if (!m.shown) {
        m.logger.warning("closeShown: no full-screen ad is showing");
        return false;
    }
    const Shown s = std::move(*m.shown);
    m.shown.reset();
    if (watchedToEnd && isRewardedFormat(s.format)) {
        // The reward is queued before hidden, so the game has it by the time the ad reports
        // closed. e is filled in before the next enqueue, which could invalidate it.
        Event& e = m.enqueue(EventKind::Reward, s.format, s.adUnit, 0.0);
        e.info.placement = s.placement;
        e.reward = AdReward{m.settings.rewardLabel, m.settings.rewardAmount};
    }
    m.enqueue(EventKind::Hidden, s.format, s.adUnit, 0.0).info.placement = s.placement;
    return true;
}

bool LocalAdNetwork::clickShown() {
    Impl& m = *impl_;
    if (!m.shown) {
        m.logger.warning("clickShown: no full-screen ad is showing");
        return false;
    }
    m.enqueue(EventKind::Clicked, m.shown->format, m.shown->adUnit, 0.0).info.placement = m.shown->placement;
    return true;
}

// Needs onScreen, not just visible: a view that was asked for but has no ad cannot be clicked.
bool LocalAdNetwork::clickView(AdFormat format, std::string_view adUnit) {
    Impl& m = *impl_;
    if (!m.checkFormat(format, "clickView")) return false;
    const auto& views = m.views[static_cast<int>(format)];
    const auto it = views.find(adUnit);
    if (it == views.end() || !it->second.onScreen) {
        m.logger.warning("clickView: that " + std::string(toString(format)) + " is not on screen");
        return false;
    }
    m.enqueue(EventKind::Clicked, format, adUnit, 0.0);
    return true;
}

// Banners first, then MRecs, each sorted by ad unit id as the maps are.
std::vector<AdViewState> LocalAdNetwork::views() const {
    std::vector<AdViewState> out;
    for (const AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        for (const auto& [unit, view] : impl_->views[static_cast<int>(format)])
            out.push_back(AdViewState{format, unit, view.position, view.visible, impl_->ready(format, unit)});
    }
    return out;
}

bool LocalAdNetwork::bannerVisible() const { return impl_->firstVisible(AdFormat::Banner).has_value(); }
bool LocalAdNetwork::mrecVisible() const { return impl_->firstVisible(AdFormat::MRec).has_value(); }
std::optional<AdPosition> LocalAdNetwork::bannerPosition() const { return impl_->firstVisible(AdFormat::Banner); }
std::optional<AdPosition> LocalAdNetwork::mrecPosition() const { return impl_->firstVisible(AdFormat::MRec); }

// Reports the visibility asked for, even with no ad loaded; a wish for a view not created yet
// reads as false.
bool LocalAdNetwork::viewVisible(AdFormat format, std::string_view adUnit) const {
    if (!validFormat(format)) return false;
    const auto& views = impl_->views[static_cast<int>(format)];
    const auto it = views.find(adUnit);
    return it != views.end() && it->second.visible;
}

// Inside a handler this leaves out the events of the running update, which have already been taken
// from the queue.
std::size_t LocalAdNetwork::pendingEventCount() const { return impl_->queue.size(); }

}  // namespace scope
