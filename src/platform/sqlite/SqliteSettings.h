#pragma once
// Stored settings kept in one SQLite file. Every row is loaded into memory on open, so reads
// never touch the disk; writes change memory at once and reach the file in one transaction
// when commit() is called (the runtime calls it at the end of every frame and on quit).
//
// A file that cannot be used as our store (not a database, damaged, another program's
// tables, unreadable) is renamed to "<file>.corrupt-<UTC time>" together with its -wal,
// -shm and -journal companions, never overwritten or deleted, and the game starts over with
// an empty store in a fresh file. The constructor never throws because of the file's contents.
#include "platform/StoredSettings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace scope {

class SqliteSettings final : public StoredSettings {
public:
    // Receives one human-readable line per event worth a debug log (store moved aside,
    // commit failed, commit recovered). May be empty.
    using LogFn = std::function<void(const std::string&)>;

    SqliteSettings(std::filesystem::path file, LogFn log = {});
    ~SqliteSettings() override;  // commits pending writes
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    std::optional<StoredValue> Get(std::string_view key) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // One transaction for everything written since the last successful commit; does nothing
    // when nothing changed. On failure (disk full, file locked by another process) the
    // changes stay pending and the next commit retries them.
    void commit() override;
    std::vector<std::string> keys() const override;

    const std::filesystem::path& file() const;
    // Where an unusable store was moved on open; empty when the file was fine or new.
    const std::filesystem::path& movedAsideTo() const;
    // False when no file could be opened at all (e.g. the folder cannot be created): the
    // store then lives in memory only and commits report failure.
    bool persistent() const;
    // True while changes are waiting for a successful commit.
    bool hasPendingChanges() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
