/*
 * Keeps each line in memory and, if a file is open, appends it there too; searches look only at
 * the memory copy.
 */
#include "platform/DebugLog.h"

#include <iostream>

namespace scope {

DebugLog::~DebugLog() {
    if (file_) std::fclose(file_);
}

bool DebugLog::openFile(const std::filesystem::path& file) {
    if (file_) std::fclose(file_);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    file_ = std::fopen(file.c_str(), "a");
    return file_ != nullptr;
}

void DebugLog::Log(std::string_view line) {
    lines_.emplace_back(line);
    if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
        // Flushed per line, so lines already logged reach the file even if the process then
        // crashes.
        std::fflush(file_);
    }
    if (echo_) std::cerr << "[log] " << line << '\n';
}

bool DebugLog::containsSince(size_t mark, std::string_view text) const {
    // A mark at or past the end searches nothing and gives false.
    for (size_t i = mark; i < lines_.size(); ++i)
        if (lines_[i].find(text) != std::string::npos) return true;
    return false;
}

}  // namespace scope
