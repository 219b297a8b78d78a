/*
 * Collects analytics events in memory and mirrors each one as a JSON line in an append-only file
 * when that file could be opened. The file constructor first looks at the end of the existing file
 * to number this launch, then opens it for appending. After that update() sets the time, and
 * append() checks and stores an event and hands the stored copy to writeLine(). A file failure
 * stops only the writing; the list in memory goes on growing.
 */
#include "platform/services/AnalyticsLog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

namespace scope {

namespace {

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

AnalyticsLog::AnalyticsLog(ServiceLogFn log) : logger_("analytics", std::move(log)) {}

AnalyticsLog::AnalyticsLog(const std::filesystem::path& folder, ServiceLogFn log, std::string fileName)
    : logger_("analytics", std::move(log)) {
    if (folder.empty() || fileName.empty()) {
        logger_.error("no folder or file name given for the analytics file; events stay in memory");
        return;
    }
    path_ = folder / fileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        logger_.error("cannot create folder " + folder.string() + " (" + ec.message() +
                      "); events stay in memory");
        return;
    }
    // Events copy run_ whole, so the number found is put there at once; a later setRun() replaces
    // it along with the id and version.
    readLastLaunch();
    run_.launch = nextLaunch_;
    file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    if (!file_.is_open())
        logger_.error("cannot open " + path_.string() + " for appending; events stay in memory");
}

void AnalyticsLog::readLastLaunch() {
    // Only the file's end is read: it grows for as long as the profile lives.
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return;
    // At most the last 64 KiB: a 100 KiB file is read from byte 36864. The first line of the tail
    // may then be cut, and it is passed over like a torn one.
    const std::streamoff from = std::max<std::streamoff>(0, size - 64 * 1024);
    in.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // A read can come up short; gcount keeps the unread zero bytes out of the search.
    tail.resize(static_cast<std::size_t>(in.gcount()));
    needsNewline_ = !tail.empty() && tail.back() != '\n';
    // The last complete line that carries a launch number; a torn or foreign line is passed over.
    std::size_t end = tail.size();
    // Walks the lines backwards, with end one past the line's last byte. For a file with lines A
    // and B, the first pass sees the empty text after the final newline, then B, then A. Bad JSON
    // yields a discarded value instead of an exception, and that is not an object.
    while (end > 0) {
        std::size_t start = tail.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        const auto line = nlohmann::json::parse(tail.begin() + static_cast<std::ptrdiff_t>(start),
                                                tail.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (line.is_object() && line.contains("launch") && line["launch"].is_number_unsigned()) {
            nextLaunch_ = line["launch"].get<std::uint64_t>() + 1;
            return;
        }
        if (start == 0) break;
        end = start - 1;
    }
}

void AnalyticsLog::update(double nowSeconds) {
    if (!std::isfinite(nowSeconds)) {
        logger_.error("update with a non-finite time; ignored");
        return;
    }
    if (nowSeconds < now_) {
        logger_.warning("update time went back from " + number(now_) + " s to " + number(nowSeconds) +
                        " s; keeping " + number(now_) + " s");
        return;
    }
    now_ = nowSeconds;
}

std::optional<std::uint64_t> AnalyticsLog::append(AnalyticsServiceId service, std::string_view name,
                                                  AnalyticsParamList params) {
    const std::string serviceName(toString(service));
    if (name.empty()) {
        logger_.error(serviceName + " event with an empty name; dropped");
        return std::nullopt;
    }
    AnalyticsRecord record;
    // Events are only ever added, so the size before the push is this event's position: the third
    // event gets 2.
    record.sequence = events_.size();
    record.time = now_;
    record.timestamp = clock_ ? clock_() : std::chrono::system_clock::now();
    record.run = run_;
    record.service = service;
    record.name = std::string(name);
    record.params.reserve(params.size());
    for (auto& [key, value] : params) {
        if (key.empty()) {
            logger_.warning(serviceName + " event '" + record.name + "': parameter with an empty name dropped");
            continue;
        }
        bool duplicate = false;
        // Overwriting in place keeps the first position: a=1, b=2, a=3 is stored as a=3, b=2.
        for (auto& [seenKey, seenValue] : record.params) {
            if (seenKey == key) {
                logger_.warning(serviceName + " event '" + record.name + "': parameter '" + key +
                                "' given twice; the last value is kept");
                seenValue = std::move(value);
                duplicate = true;
                break;
            }
        }
        if (!duplicate) record.params.emplace_back(std::move(key), std::move(value));
    }
    events_.push_back(std::move(record));
    writeLine(events_.back());
    return events_.back().sequence;
}

void AnalyticsLog::writeLine(const AnalyticsRecord& record) {
    if (!file_.is_open()) return;
    // The torn line gets its newline before the first new event, so that event starts on its own
    // line and the next launch can still read it.
    if (needsNewline_) {
        file_ << '\n';
        needsNewline_ = false;
    }
    file_ << record.toJsonLine() << '\n';
    // Flushed per event: events are a few per minute, and a crash should not lose them.
    file_.flush();
    // Closing makes is_open() false, so the error is logged once and later calls return at the
    // top.
    if (!file_) {
        logger_.error("writing " + path_.string() + " failed; later events stay in memory only");
        file_.close();
    }
}

std::vector<AnalyticsRecord> AnalyticsLog::eventsFrom(AnalyticsServiceId service) const {
    std::vector<AnalyticsRecord> out;
    for (const AnalyticsRecord& r : events_)
        if (r.service == service) out.push_back(r);
    return out;
}

std::vector<AnalyticsRecord> AnalyticsLog::eventsNamed(std::string_view name) const {
    std::vector<AnalyticsRecord> out;
    for (const AnalyticsRecord& r : events_)
        if (r.name == name) out.push_back(r);
    return out;
}

}  // namespace scope
