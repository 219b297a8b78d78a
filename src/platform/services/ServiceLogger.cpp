/*
 * Joins source and message into one line and hands it to the sink if there is one. Without a sink,
 * info lines are dropped.
 */
#include "platform/services/ServiceLogger.h"

#include <cstdio>
#include <utility>

namespace scope {

std::string_view toString(ServiceLogLevel level) {
    switch (level) {
        case ServiceLogLevel::Info: return "info";
        case ServiceLogLevel::Warning: return "warning";
        case ServiceLogLevel::Error: return "error";
    }
    return "unknown";
}

ServiceLogger::ServiceLogger(std::string source, ServiceLogFn sink)
    : source_(std::move(source)), sink_(std::move(sink)) {}

void ServiceLogger::write(ServiceLogLevel level, const std::string& message) const {
    std::string line = source_ + ": " + message;
    if (sink_) {
        sink_(level, line);
        return;
    }
    // A string_view need not be null-terminated, so the level name is copied into a std::string
    // for %s.
    if (level != ServiceLogLevel::Info)
        std::fprintf(stderr, "[%s] %s\n", std::string(toString(level)).c_str(), line.c_str());
}

}  // namespace scope
