// Cost of the stored settings on the frame: a read must stay under ~50 ns (scripts read
// settings every frame) and an end-of-frame commit of 10 changed keys under ~0.3 ms.
#include "platform/sqlite/SqliteSettings.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder removed when the benchmark ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "scopeline-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// About the size of a real profile: 200 keys of mixed kinds, committed to the file.
std::unique_ptr<scope::StoredSettings> makeStore(const fs::path& dir) {
    auto s = std::make_unique<scope::SqliteSettings>(dir / "settings.db");
    for (int i = 0; i < 200; ++i) {
        const std::string key = "profile.slot" + std::to_string(i);
        if (i % 3 == 0)
            s->SetInt(key, i);
        else if (i % 3 == 1)
            s->SetFloat(key, static_cast<float>(i) * 0.5f);
        else
            s->SetString(key, "value " + std::to_string(i));
    }
    s->commit();
    return s;
}

void BM_SettingsRead(benchmark::State& state) {
    ScratchDir dir;
    if (dir.path().empty()) return state.SkipWithError("cannot create a scratch folder");
    const auto store = makeStore(dir.path());
    const std::string_view key = "profile.slot99";  // an int key
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key, -1));
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsCommit10(benchmark::State& state) {
    ScratchDir dir;
    if (dir.path().empty()) return state.SkipWithError("cannot create a scratch folder");
    const auto store = makeStore(dir.path());
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) keys.push_back("profile.slot" + std::to_string(i * 20));
    int n = 0;
    for (auto _ : state) {
        ++n;  // a new value every frame, so each commit really writes 10 rows
        for (int i = 0; i < 10; ++i) store->SetInt(keys[static_cast<size_t>(i)], n * 10 + i);
        store->commit();
    }
}
BENCHMARK(BM_SettingsCommit10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
