#pragma once
// The run's analytics events from both services, in the order they were sent, kept in
// memory for tests and scripts and appended as JSON lines to a file in the profile folder.
// A file that cannot be opened or written is reported once through the log sink; the
// events still collect in memory.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AnalyticsRecord.h"
#include "platform/services/ServiceLogger.h"

namespace scope {

class AnalyticsLog {
public:
    // Memory only.
    explicit AnalyticsLog(ServiceLogFn log = {});
    // Appends to folder/fileName (the folder is created if missing); lines from earlier runs
    // are kept.
    AnalyticsLog(const std::filesystem::path& folder, ServiceLogFn log,
                 std::string fileName = "analytics.jsonl");
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Sets the time stamped on the following events: unscaled seconds since start, called by
    // the runtime once per frame. Non-finite times are refused; a time earlier than the last
    // one is refused with a warning so stamps never go backwards.
    void update(double nowSeconds);
    double now() const { return now_; }

    // Records one event; returns its sequence number, or nullopt (and an error naming the
    // problem) for an empty name. A key given twice keeps its first place and its last value;
    // an empty key is dropped. Both are reported as warnings.
    std::optional<std::uint64_t> append(AnalyticsServiceId service, std::string_view name,
                                        AnalyticsParamList params);

    const std::vector<AnalyticsRecord>& events() const { return events_; }
    std::vector<AnalyticsRecord> eventsFrom(AnalyticsServiceId service) const;
    std::vector<AnalyticsRecord> eventsNamed(std::string_view name) const;

    // Empty for a memory-only log.
    const std::filesystem::path& filePath() const { return path_; }
    // False for a memory-only log and after an open or write failure.
    bool writingToFile() const { return file_.is_open(); }

private:
    void writeLine(const AnalyticsRecord& record);

    ServiceLogger logger_;
    std::filesystem::path path_;
    std::ofstream file_;
    std::vector<AnalyticsRecord> events_;
    double now_ = 0.0;
};

}  // namespace scope
