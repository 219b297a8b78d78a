#pragma once
// Shared by the fuzz harnesses: a scratch data folder that lives as long as the process.
// Harnesses keep their runtime in a static that is never destroyed (the runtime's own
// statics may go first at exit), so the folder is removed by an exit handler instead.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace scope::fuzz {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scopeline-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        folders().push_back(path_);
        static const bool registered = [] { return std::atexit(removeAll) == 0; }();
        (void)registered;
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& rel, std::string_view text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
        return p;
    }

private:
    static std::vector<std::filesystem::path>& folders() {
        static auto* list = new std::vector<std::filesystem::path>;
        return *list;
    }
    static void removeAll() {
        std::error_code ec;
        for (const auto& f : folders()) std::filesystem::remove_all(f, ec);
    }
    std::filesystem::path path_;
};

}  // namespace scope::fuzz
