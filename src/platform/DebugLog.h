#pragma once
// The debug log: free text lines kept in memory (for tests and scripts) and appended to a file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scope {

class DebugLog {
public:
    DebugLog() = default;
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Opens (appends to) a log file; returns false when it cannot be opened.
    bool openFile(const std::filesystem::path& file);
    void setEcho(bool toStderr) { echo_ = toStderr; }

    void Log(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines since `mark` (an index into lines()) that contain `text`.
    bool containsSince(size_t mark, std::string_view text) const;

private:
    std::vector<std::string> lines_;
    std::FILE* file_ = nullptr;
    bool echo_ = false;
};

}  // namespace scope
