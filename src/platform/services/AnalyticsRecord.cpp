/*
 * Looks up parameters of a recorded event and writes the event as one JSON line. The nested params
 * object is built first and moved into the line last, so the fields come out in the order they are
 * assigned here.
 */
#include "platform/services/AnalyticsRecord.h"

#include <nlohmann/json.hpp>

#include "platform/DeviceClock.h"

namespace scope {

std::string_view toString(AnalyticsServiceId service) {
    switch (service) {
        case AnalyticsServiceId::Analytics: return "analytics";
        case AnalyticsServiceId::Second: return "second";
    }
    return "unknown";
}

// The pointer refers into params and dangles once that vector is changed or the record is gone.
const AnalyticsValue* AnalyticsRecord::param(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key) return &v;
    return nullptr;
}

std::int64_t AnalyticsRecord::intParam(std::string_view key, std::int64_t fallback) const {
    const AnalyticsValue* v = param(key);
    if (!v) return fallback;
    const auto* i = std::get_if<std::int64_t>(v);
    return i ? *i : fallback;
}

std::string AnalyticsRecord::toJsonLine() const {
    // ordered_json keeps the field order of the line format and the caller's parameter order.
    nlohmann::ordered_json params_json = nlohmann::ordered_json::object();
    // Integers become JSON numbers and text becomes JSON strings, so 5 and "5" stay distinct.
    for (const auto& [key, value] : params) {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            params_json[key] = *i;
        else
            params_json[key] = std::get<std::string>(value);
    }
    nlohmann::ordered_json line;
    line["timestamp"] = DeviceClock::format(timestamp);
    line["run"] = run.id;
    line["launch"] = run.launch;
    line["seq"] = sequence;
    line["version"] = run.version;
    line["time"] = time;
    line["service"] = std::string(toString(service));
    line["name"] = name;
    line["params"] = std::move(params_json);
    // An indent of -1 keeps everything on one line, and a newline inside a text is escaped, so a
    // record cannot spread over two lines of the file.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace scope
