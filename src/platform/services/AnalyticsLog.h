#pragma once
// The run's analytics events from both services, in the order they were sent, kept in
// memory for tests and scripts and appended as JSON lines to a file in the profile folder.
// A file that cannot be opened or written is reported once through the log sink; the
// events still collect in memory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
    // are kept, and this run's launch number follows the last one found in the file.
    AnalyticsLog(const std::filesystem::path& folder, ServiceLogFn log,
                 std::string fileName = "analytics.jsonl");
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Sets the time stamped on the following events: unscaled seconds since start, called by
    // the runtime once per frame. Non-finite times are refused; a time earlier than the last
    // one is refused with a warning so stamps never go backwards.
    void update(double nowSeconds);
    double now() const { return now_; }

    // What each event is stamped with: the launch it belongs to and the moment it was sent
    // (by default the machine's clock; the game passes its device clock).
    using StampClock = std::function<std::chrono::system_clock::time_point()>;
    void setClock(StampClock clock) { clock_ = std::move(clock); }
    void setRun(AnalyticsRun run) { run_ = std::move(run); }
    const AnalyticsRun& run() const { return run_; }
    // The launch number this log found for itself: one more than the last line of the file
    // has, 1 for a new or memory-only log.
    std::uint64_t nextLaunch() const { return nextLaunch_; }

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
    void readLastLaunch();

    ServiceLogger logger_;
    std::filesystem::path path_;
    std::ofstream file_;
    std::vector<AnalyticsRecord> events_;
    double now_ = 0.0;
    StampClock clock_;
    AnalyticsRun run_;
    std::uint64_t nextLaunch_ = 1;
    bool needsNewline_ = false;  // the file ends in a torn line (a crash mid-write)
};

}  // namespace scope
