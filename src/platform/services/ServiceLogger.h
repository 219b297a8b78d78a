#pragma once
// Where the local services report problems. The runtime passes its own log sink; without
// one, warnings and errors go to stderr so a misconfigured service is never silent.
#include <functional>
#include <string>
#include <string_view>

namespace scope {

enum class ServiceLogLevel { Info, Warning, Error };

using ServiceLogFn = std::function<void(ServiceLogLevel, const std::string&)>;

std::string_view toString(ServiceLogLevel level);

class ServiceLogger {
public:
    // `source` prefixes every line ("ad network: ...") so mixed logs stay readable.
    explicit ServiceLogger(std::string source, ServiceLogFn sink = {});

    void info(const std::string& message) const { write(ServiceLogLevel::Info, message); }
    void warning(const std::string& message) const { write(ServiceLogLevel::Warning, message); }
    void error(const std::string& message) const { write(ServiceLogLevel::Error, message); }
    void write(ServiceLogLevel level, const std::string& message) const;

private:
    std::string source_;
    ServiceLogFn sink_;
};

}  // namespace scope
