#pragma once
// Handle to an operation that finishes on a later frame. The game polls done() each frame;
// the service that issued the handle completes it from its update().
#include <string>
#include <string_view>

namespace scope {

// ConsentCheck: the required-consent check could not be done (the game treats this apart
// from other failures); Other: anything else.
enum class AsyncErrorKind { None, ConsentCheck, Other };

std::string_view toString(AsyncErrorKind kind);

class AsyncResult {
public:
    virtual ~AsyncResult() = default;

    bool done() const { return done_; }
    bool failed() const { return done_ && kind_ != AsyncErrorKind::None; }
    bool succeeded() const { return done_ && kind_ == AsyncErrorKind::None; }
    AsyncErrorKind errorKind() const { return kind_; }
    // Empty unless failed.
    const std::string& error() const { return error_; }

    // For the issuing service. The first completion wins; later ones return false and change
    // nothing. Failing with kind None records Other, so a failure is never read as success.
    bool succeed();
    bool fail(AsyncErrorKind kind, std::string message);

private:
    bool done_ = false;
    AsyncErrorKind kind_ = AsyncErrorKind::None;
    std::string error_;
};

}  // namespace scope
