#pragma once
// Stored settings kept in one SQLite file. Every row is loaded into memory on open, so reads
// never touch the disk; writes change memory at once and reach the file in one transaction
// when commit() is called (the runtime calls it at the end of every frame and on quit).
//
// A file that really cannot be used as our store (not a database, damaged, another program's
// tables) is renamed to "<file>.corrupt-<UTC time>" together with its -wal, -shm and -journal
// companions, never overwritten or deleted, and the game starts over with an empty store in
// a fresh file. Anything else keeps the file as it is:
// - a file another connection holds locked is waited for (a few seconds at open, a few
//   milliseconds at each commit);
// - a file or folder that cannot be written is played on with its stored values, and the
//   log says once that changes cannot be saved;
// - a profile already open in another running game (told by a lock on "<file>.lock") is
//   read as it stands and never written by this process, so neither game overwrites the
//   other's progress;
// - a commit that fails (full disk, I/O error) keeps its changes in memory and is retried
//   at the next commit; the log says so once per kind of failure, and once when saving
//   works again.
// The constructor never throws because of the file's contents.
#include "platform/StoredSettings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace scope {

class SqliteSettings final : public StoredSettings {
public:
    SqliteSettings(std::filesystem::path file, LogFn log = {});
    ~SqliteSettings() override;  // commits pending writes
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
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
    // True when commits can reach the file. False when no file could be opened (e.g. the
    // folder cannot be created), the file is read-only, or another game has the profile.
    bool persistent() const;
    // The file can be read but not written (file mode, read-only folder or file system).
    bool readOnly() const;
    // Another running game holds this profile: its values were read, nothing is written.
    bool inUseElsewhere() const;
    // True while changes are waiting for a successful commit.
    bool hasPendingChanges() const;

protected:
    const StoredValue* find(std::string_view key) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
