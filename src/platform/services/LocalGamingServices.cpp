/*
 * Simulates asynchronous operations on a clock that moves only when update() is called. Starting
 * an operation fixes its due time and its staged failure, if there is one, and puts it in
 * pending_; the caller gets a shared handle at once. update() later completes whatever has come
 * due, in due order, through that same handle. Staged failures and latencies therefore affect
 * operations started afterwards, while the list of required consents is read at completion.
 */
#include "platform/services/LocalGamingServices.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace scope {

namespace {

bool validStep(GamingServicesStep step) {
    return step == GamingServicesStep::Initialize || step == GamingServicesStep::ConsentCheck;
}

bool validDuration(double seconds) { return std::isfinite(seconds) && seconds >= 0.0; }

// Stream formatting keeps log lines short: 0.25 prints as "0.25", where std::to_string would give
// "0.250000".
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Picks the slot in failNext_ and failAlways_. Any value other than Initialize maps to 1, so
// callers taking a step from outside run validStep first.
int index(GamingServicesStep step) { return step == GamingServicesStep::Initialize ? 0 : 1; }

}  // namespace

std::string_view toString(GamingServicesStep step) {
    switch (step) {
        case GamingServicesStep::Initialize: return "initialize";
        case GamingServicesStep::ConsentCheck: return "consent_check";
    }
    return "unknown";
}

LocalGamingServices::LocalGamingServices(LocalGamingServicesSettings settings, ServiceLogFn log)
    : logger_("gaming services", std::move(log)), settings_(std::move(settings)) {
    // A default-constructed copy supplies the fallback values, so they are defined only in the
    // struct.
    const LocalGamingServicesSettings defaults;
    if (!validDuration(settings_.initializeLatencySeconds)) {
        logger_.error("settings: initialize latency " + number(settings_.initializeLatencySeconds) +
                      " s is not a duration >= 0; using " + number(defaults.initializeLatencySeconds) + " s");
        settings_.initializeLatencySeconds = defaults.initializeLatencySeconds;
    }
    if (!validDuration(settings_.consentCheckLatencySeconds)) {
        logger_.error("settings: consent check latency " + number(settings_.consentCheckLatencySeconds) +
                      " s is not a duration >= 0; using " + number(defaults.consentCheckLatencySeconds) + " s");
        settings_.consentCheckLatencySeconds = defaults.consentCheckLatencySeconds;
    }
}

LocalGamingServices::~LocalGamingServices() = default;

double LocalGamingServices::latency(GamingServicesStep step) const {
    return step == GamingServicesStep::Initialize ? settings_.initializeLatencySeconds
                                                  : settings_.consentCheckLatencySeconds;
}

// Queued failures go first, one per call; once the queue is empty the standing failure is returned
// as a copy and stays set. An empty optional means the operation may succeed.
std::optional<LocalGamingServices::Failure> LocalGamingServices::takeFailure(GamingServicesStep step) {
    auto& queued = failNext_[index(step)];
    if (!queued.empty()) {
        Failure f = std::move(queued.front());
        queued.pop_front();
        return f;
    }
    return failAlways_[index(step)];
}

std::shared_ptr<AsyncResult> LocalGamingServices::initialize() {
    // Joining a pending initialisation returns before takeFailure(), so it uses up no queued
    // failure.
    if (pendingInit_) return pendingInit_;
    Pending p;
    // now_ is the time of the last accepted update(), or 0 before the first. After update(10.0), a
    // latency of 0.25 gives a due time of 10.25.
    p.due = now_ + latency(GamingServicesStep::Initialize);
    p.seq = nextSeq_++;
    p.step = GamingServicesStep::Initialize;
    p.result = std::make_shared<AsyncResult>();
    p.failure = takeFailure(GamingServicesStep::Initialize);
    // Must be copied before p is moved, because the move leaves p.result null.
    pendingInit_ = p.result;
    pending_.push_back(std::move(p));
    return pendingInit_;
}

std::shared_ptr<ConsentCheckResult> LocalGamingServices::checkForRequiredConsents() {
    Pending p;
    p.due = now_ + latency(GamingServicesStep::ConsentCheck);
    p.seq = nextSeq_++;
    p.step = GamingServicesStep::ConsentCheck;
    p.consent = std::make_shared<ConsentCheckResult>();
    // Both pointers share one object: update() fails it through result and delivers the consents
    // through consent.
    p.result = p.consent;
    p.failure = takeFailure(GamingServicesStep::ConsentCheck);
    auto handle = p.consent;
    pending_.push_back(std::move(p));
    return handle;
}

void LocalGamingServices::update(double nowSeconds) {
    if (!std::isfinite(nowSeconds)) {
        logger_.error("update with a non-finite time; ignored");
        return;
    }
    // A step back in time is logged but does not end the update: operations already due at the
    // kept time still complete below.
    if (nowSeconds < now_)
        logger_.warning("update time went back from " + number(now_) + " s to " + number(nowSeconds) +
                        " s; keeping " + number(now_) + " s");
    else
        now_ = nowSeconds;

    std::vector<Pending> due;
    // Operations still waiting are kept at the front in their order. One due exactly now counts as
    // due: 10.25 > 10.25 is false.
    auto keep = std::stable_partition(pending_.begin(), pending_.end(),
                                      [&](const Pending& p) { return p.due > now_; });
    // Due entries leave pending_ before any result completes, so an operation started during the
    // loop below is added to pending_ without disturbing the iteration, and waits for a later
    // update().
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pending_.end()));
    pending_.erase(keep, pending_.end());
    // Start order breaks ties. Due time comes first even when one late update() covers both: with
    // latencies of 0.25 for initialisation and 0.1 for the check, the check completes first and
    // fails if the services were not initialised before.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });

    for (Pending& p : due) {
        const std::string step(toString(p.step));
        if (p.failure) {
            logger_.warning(step + " failed (" + std::string(toString(p.failure->kind)) + "): " +
                            p.failure->message);
            p.result->fail(p.failure->kind, p.failure->message);
        } else if (p.step == GamingServicesStep::Initialize) {
            // Set before succeed(), so isInitialized() is already true when the handle reports
            // success.
            initialized_ = true;
            p.result->succeed();
        } else if (!initialized_) {
            logger_.warning("consent check before the gaming services were initialised");
            p.result->fail(AsyncErrorKind::Other, "gaming services are not initialised");
        } else {
            p.consent->succeedWith(settings_.requiredConsents);
        }
        // Releases the shared handle after success or failure alike, so the next initialize()
        // starts a new operation.
        if (p.step == GamingServicesStep::Initialize && pendingInit_ == p.result) pendingInit_.reset();
    }
}

bool LocalGamingServices::validFailure(GamingServicesStep step, AsyncErrorKind kind, const char* operation) const {
    if (!validStep(step)) {
        logger_.error(std::string(operation) + ": unknown step " + std::to_string(static_cast<int>(step)) +
                      "; ignored");
        return false;
    }
    if (kind != AsyncErrorKind::ConsentCheck && kind != AsyncErrorKind::Other) {
        logger_.error(std::string(operation) + " " + std::string(toString(step)) +
                      ": the error kind must be consent_check or other; ignored");
        return false;
    }
    return true;
}

bool LocalGamingServices::failNext(GamingServicesStep step, AsyncErrorKind kind, std::string message) {
    if (!validFailure(step, kind, "failNext")) return false;
    failNext_[index(step)].push_back(Failure{kind, std::move(message)});
    return true;
}

bool LocalGamingServices::failAlways(GamingServicesStep step, AsyncErrorKind kind, std::string message) {
    if (!validFailure(step, kind, "failAlways")) return false;
    failAlways_[index(step)] = Failure{kind, std::move(message)};
    return true;
}

// Operations already started keep the failure they took.
void LocalGamingServices::clearFailures() {
    for (int i = 0; i < 2; ++i) {
        failNext_[i].clear();
        failAlways_[i].reset();
    }
}

void LocalGamingServices::setRequiredConsents(std::vector<std::string> consents) {
    settings_.requiredConsents = std::move(consents);
}

// Applies to operations started from now on; pending ones keep their due time.
bool LocalGamingServices::setLatency(GamingServicesStep step, double seconds) {
    if (!validStep(step)) {
        logger_.error("setLatency: unknown step " + std::to_string(static_cast<int>(step)) + "; ignored");
        return false;
    }
    if (!validDuration(seconds)) {
        logger_.error(std::string(toString(step)) + " latency " + number(seconds) +
                      " s is not a duration >= 0; unchanged");
        return false;
    }
    (step == GamingServicesStep::Initialize ? settings_.initializeLatencySeconds
                                            : settings_.consentCheckLatencySeconds) = seconds;
    return true;
}

}  // namespace scope
