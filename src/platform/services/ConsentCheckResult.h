#pragma once
// Result of the required-consent check: on success, the ids of the consents the player
// still has to give (empty when none).
#include <string>
#include <vector>

#include "platform/services/AsyncResult.h"

namespace scope {

class ConsentCheckResult final : public AsyncResult {
public:
    const std::vector<std::string>& consents() const { return consents_; }

    // For the issuing service; see AsyncResult::succeed.
    bool succeedWith(std::vector<std::string> consents) {
        if (!succeed()) return false;
        consents_ = std::move(consents);
        return true;
    }

private:
    std::vector<std::string> consents_;
};

}  // namespace scope
