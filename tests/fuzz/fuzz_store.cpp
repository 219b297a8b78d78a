// The stored settings opened on an arbitrary file: a damaged or foreign file is moved aside
// and the game starts over, an intact one is read; either way every value reads back, a write
// commits or says it failed, and nothing crashes. Seeds are small stores with values at the edges of their kinds.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "platform/sqlite/SqliteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scope;
    static fuzz::ScratchFolder& dir = *new fuzz::ScratchFolder;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.path(), ec)) std::filesystem::remove(e.path(), ec);
    bool committed = false;
    auto file = dir.write("settings.db", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        SqliteSettings store(file, [](const std::string&) {});
        for (const std::string& key : store.keys()) {
            (void)store.Get(key);
            (void)store.GetInt(key, -1);
            (void)store.GetFloat(key, -1);
            (void)store.GetString(key, "none");
        }
        store.SetInt("Coins", std::min(store.GetInt("Coins"), std::numeric_limits<int>::max() - 1) + 1);
        store.SetString("Fuzz", "written");
        store.commit();
        committed = store.persistent() && !store.hasPendingChanges();
    }
    // What a commit reported as saved reads back in the next launch. (A commit may fail, on a
    // file whose tables were altered for instance: the store logs it and keeps the changes.)
    SqliteSettings again(file, [](const std::string&) {});
    if (committed && again.GetString("Fuzz") != "written") __builtin_trap();
    return 0;
}
