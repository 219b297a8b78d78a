/*
 * Completes an asynchronous operation at most once: the first succeed() or fail() sets done_, and
 * later calls leave the outcome alone.
 */
#include "platform/services/AsyncResult.h"

#include <utility>

namespace scope {

std::string_view toString(AsyncErrorKind kind) {
    switch (kind) {
        case AsyncErrorKind::None: return "none";
        case AsyncErrorKind::ConsentCheck: return "consent_check";
        case AsyncErrorKind::Other: return "other";
    }
    return "unknown";
}

bool AsyncResult::succeed() {
    if (done_) return false;
    done_ = true;
    return true;
}

bool AsyncResult::fail(AsyncErrorKind kind, std::string message) {
    if (done_) return false;
    done_ = true;
    kind_ = kind == AsyncErrorKind::None ? AsyncErrorKind::Other : kind;
    // A failure thus has a text to show even when the caller gave none.
    error_ = message.empty() ? std::string("failed") : std::move(message);
    return true;
}

}  // namespace scope
