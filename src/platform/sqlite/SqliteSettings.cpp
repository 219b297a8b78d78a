#include "platform/sqlite/SqliteSettings.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace scope {
namespace fs = std::filesystem;

namespace {

// Row kinds in the "kind" column; the matching value column holds the value, the others NULL.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// Written into the database header so a file of ours is told apart from another program's
// database that happens to have a table with the same name.
constexpr int kApplicationId = 0x53434C4E;
constexpr int kSchemaVersion = 1;

// WITHOUT ROWID: the key is the only lookup, so the table is the key's b-tree and no second
// index is kept. BINARY collation on the key keeps keys case-sensitive. fval is declared
// without a type on purpose: a REAL column stores whole-number doubles as integers on disk,
// which turns -0.0 into 0.0; with no type affinity the bound double is kept as an 8-byte
// IEEE REAL bit for bit.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " ival INTEGER, fval, sval TEXT) WITHOUT ROWID;"
    "PRAGMA application_id = 1396919374;"  // kApplicationId in decimal
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1396919374);

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};
using ValueMap = std::unordered_map<std::string, StoredValue, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// Floats compare by bit pattern so that writing -0.0 over 0.0 is a change and NaN over the
// same NaN is not.
bool sameValue(const StoredValue& stored, int v) {
    const int* p = std::get_if<int>(&stored);
    return p && *p == v;
}
bool sameValue(const StoredValue& stored, float v) {
    const float* p = std::get_if<float>(&stored);
    return p && std::bit_cast<uint32_t>(*p) == std::bit_cast<uint32_t>(v);
}
bool sameValue(const StoredValue& stored, std::string_view v) {
    const std::string* p = std::get_if<std::string>(&stored);
    return p && *p == v;
}
StoredValue toStored(int v) { return v; }
StoredValue toStored(float v) { return v; }
StoredValue toStored(std::string_view v) { return std::string(v); }

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

}  // namespace

struct SqliteSettings::Impl {
    fs::path path;
    LogFn log;
    fs::path movedAside;

    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commitTx = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ValueMap values;
    KeySet dirty;           // keys whose row must be written (present in values) or deleted
    bool clearAll = false;  // DeleteAll() since the last commit: wipe the table first
    std::string lastCommitError;
    int failedCommits = 0;

    void say(const std::string& line) const {
        if (!log) return;
        // A throwing log sink must not take the game (or a destructor) down with it.
        try {
            log(line);
        } catch (...) {
        }
    }

    std::string dbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs SQL that returns no rows we need.
    bool exec(const char* sql, std::string& why) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        why = msg ? msg : dbError();
        sqlite3_free(msg);
        return false;
    }

    // First column of the first row as text (for PRAGMA results).
    bool queryText(const char* sql, std::string& out, std::string& why) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            why = dbError();
            return false;
        }
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out = t ? t : "";
        } else if (rc == SQLITE_DONE) {
            out.clear();
        } else {
            why = dbError();
        }
        sqlite3_finalize(st);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    bool queryInt(const char* sql, int64_t& out, std::string& why) {
        std::string text;
        if (!queryText(sql, text, why)) return false;
        out = std::strtoll(text.c_str(), nullptr, 10);
        return true;
    }

    void closeDb(bool keepFileAsIs) {
        for (sqlite3_stmt** st : {&begin, &commitTx, &upsert, &remove, &removeAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (!db) return;
        // A file about to be moved aside is left exactly as found: no checkpoint folds its
        // WAL into the main file on close.
        if (keepFileAsIs) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // Reads every row; any row that does not follow the schema makes the whole file
    // unusable, because it was not written by this code.
    bool loadRows(std::string& why) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, ival, fval, sval FROM settings", -1, &st,
                               nullptr) != SQLITE_OK) {
            why = "unexpected table layout: " + dbError();
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT ||
                sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
                why = "row with a non-text key or non-integer kind";
                break;
            }
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            const int64_t kind = sqlite3_column_int64(st, 1);
            const int valueCol = kind == kKindInt ? 2 : kind == kKindFloat ? 3 : 4;
            const int type = sqlite3_column_type(st, valueCol);
            if (kind == kKindInt && type == SQLITE_INTEGER) {
                const int64_t v = sqlite3_column_int64(st, 2);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    why = "integer out of range for key '" + key + "'";
                    break;
                }
                values.emplace(std::move(key), static_cast<int>(v));
            } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
                // SQLite stores a bound NaN as NULL, so NULL in a float row reads back as NaN.
                const double v = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                     : sqlite3_column_double(st, 3);
                if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) {
                    why = "float out of range for key '" + key + "'";
                    break;
                }
                values.emplace(std::move(key), static_cast<float>(v));
            } else if (kind == kKindString && type == SQLITE_TEXT) {
                values.emplace(
                    std::move(key),
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                static_cast<size_t>(sqlite3_column_bytes(st, 4))));
            } else {
                why = "row for key '" + key + "' does not match its kind " + std::to_string(kind);
                break;
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) why = dbError();
        sqlite3_finalize(st);
        if (!why.empty()) values.clear();
        return why.empty();
    }

    bool prepare(const char* sql, sqlite3_stmt*& st, std::string& why) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK)
            return true;
        why = dbError();
        return false;
    }

    // Opens path as our store and loads it. On false, `why` says what was wrong and the
    // connection is closed without having written to the file (except for a fresh file).
    bool tryOpen(std::string& why) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.string().c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeDb(true);
            return false;
        }
        const bool ok = inspectAndLoad(why);
        if (!ok) closeDb(true);
        return ok;
    }

    bool inspectAndLoad(std::string& why) {
        sqlite3_extended_result_codes(db, 1);
        // A frame must never wait on a lock held by another process: a busy file fails the
        // commit at once and the next frame retries.
        sqlite3_busy_timeout(db, 0);
        if (sqlite3_db_readonly(db, "main") == 1) {
            why = "file cannot be written";
            return false;
        }
        // Everything up to the load only reads, so a file that is not ours is moved aside
        // byte for byte as it was found.
        std::string check;
        if (!queryText("PRAGMA quick_check", check, why)) return false;
        if (check != "ok") {
            why = "damaged: " + check;
            return false;
        }
        int64_t objects = 0, appId = 0, version = 0, tables = 0;
        if (!queryInt(
                "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                objects, why) ||
            !queryInt("PRAGMA application_id", appId, why) ||
            !queryInt("PRAGMA user_version", version, why) ||
            !queryInt(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                tables, why))
            return false;
        const bool fresh = objects == 0 && (appId == 0 || appId == kApplicationId);
        if (!fresh) {
            if (appId != kApplicationId || version != kSchemaVersion || tables != 1 ||
                objects != 1) {
                why = "not a settings store (application id " + std::to_string(appId) +
                      ", version " + std::to_string(version) + ", " + std::to_string(objects) +
                      " schema objects)";
                return false;
            }
            if (!loadRows(why)) return false;
        }

        std::string mode;
        if (!queryText("PRAGMA journal_mode = WAL", mode, why)) return false;
        // Some file systems cannot share memory between processes; the store still works
        // with a rollback journal, only commits cost an extra write.
        if (mode != "wal")
            say("settings store " + path.string() + ": journal mode is '" + mode + "', not WAL");
        // With WAL, NORMAL keeps every commit across a crash of the game; only a power cut
        // can lose the last commits, never corrupt the file.
        if (!exec("PRAGMA synchronous = NORMAL", why)) return false;
        if (fresh && !exec(kCreateSchema, why)) return false;

        return prepare("BEGIN IMMEDIATE", begin, why) && prepare("COMMIT", commitTx, why) &&
               prepare(
                   "INSERT OR REPLACE INTO settings(key, kind, ival, fval, sval) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   upsert, why) &&
               prepare("DELETE FROM settings WHERE key = ?1", remove, why) &&
               prepare("DELETE FROM settings", removeAll, why);
    }

    // Renames the file and its companions to a name not yet taken. Returns false when
    // anything stayed in place.
    bool moveAside(std::string& where, std::string& why) {
        const std::string base = ".corrupt-" + utcStamp();
        fs::path target;
        for (int n = 1;; ++n) {
            target = withSuffix(path, n == 1 ? base : base + "-" + std::to_string(n));
            bool taken = pathExists(target);
            for (std::string_view c : kCompanions)
                taken = taken || pathExists(withSuffix(target, c));
            if (!taken) break;
        }
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        for (std::string_view c : kCompanions) {
            const fs::path from = withSuffix(path, c);
            if (!pathExists(from)) continue;
            fs::rename(from, withSuffix(target, c), ec);
            // A WAL left behind would be replayed into the fresh store, and deleting it would
            // lose data: the caller then runs without a file.
            if (ec)
                why = "moved the file to " + target.string() + " but not " + from.string() + ": " +
                      ec.message();
        }
        movedAside = target;
        where = target.string();
        return why.empty();
    }

    void open() {
        std::error_code ec;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        if (ec) {
            say("settings store " + path.string() + ": cannot create folder " +
                path.parent_path().string() + " (" + ec.message() +
                "); settings will not be saved");
            return;
        }
        std::string why;
        if (tryOpen(why)) return;
        values.clear();

        std::string where, moveError;
        if (!pathExists(path)) {
            say("settings store " + path.string() + " cannot be created (" + why +
                "); settings will not be saved");
            return;
        }
        if (!moveAside(where, moveError)) {
            say("settings store " + path.string() + " cannot be read (" + why +
                ") and could not be moved aside (" + moveError + "); settings will not be saved");
            return;
        }
        say("settings store " + path.string() + " cannot be read (" + why + "); moved it to " +
            where + " and started an empty store");
        std::string freshWhy;
        if (!tryOpen(freshWhy)) {
            values.clear();
            say("settings store " + path.string() + ": fresh file cannot be created (" + freshWhy +
                "); settings will not be saved");
        }
    }

    bool step(sqlite3_stmt* st, std::string& why) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        why = dbError();
        return false;
    }

    bool writeRow(const std::string& key, std::string& why) {
        const auto it = values.find(key);
        if (it == values.end()) {
            sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            return step(remove, why);
        }
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        for (int col = 3; col <= 5; ++col) sqlite3_bind_null(upsert, col);
        if (const int* i = std::get_if<int>(&it->second)) {
            sqlite3_bind_int(upsert, 2, kKindInt);
            sqlite3_bind_int(upsert, 3, *i);
        } else if (const float* f = std::get_if<float>(&it->second)) {
            sqlite3_bind_int(upsert, 2, kKindFloat);
            sqlite3_bind_double(upsert, 4, static_cast<double>(*f));  // exact widening
        } else {
            const std::string& s = std::get<std::string>(it->second);
            sqlite3_bind_int(upsert, 2, kKindString);
            sqlite3_bind_text(upsert, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        return step(upsert, why);
    }

    bool writePending(std::string& why) {
        if (!step(begin, why)) return false;
        if (clearAll && !step(removeAll, why)) return false;
        for (const std::string& key : dirty)
            if (!writeRow(key, why)) return false;
        return step(commitTx, why);
    }

    void commit() {
        if (!clearAll && dirty.empty()) return;
        std::string why = "no file is open";
        if (db && writePending(why)) {
            if (failedCommits > 0)
                say("settings store " + path.string() + ": saved again after " +
                    std::to_string(failedCommits) + " failed commits");
            failedCommits = 0;
            lastCommitError.clear();
            dirty.clear();
            clearAll = false;
            return;
        }
        if (db && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        ++failedCommits;
        // One line per distinct error: a full disk fails every frame and must not flood the log.
        if (why != lastCommitError)
            say("settings store " + path.string() + ": commit failed (" + why + "); " +
                std::to_string(dirty.size()) + " changed keys kept for the next commit");
        lastCommitError = why;
    }

    const StoredValue* find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void markDirty(std::string_view key) {
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
    }

    template <class T>
    void set(std::string_view key, T value) {
        const auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(std::string(key), toStored(value));
        } else {
            if (sameValue(it->second, value)) return;
            it->second = toStored(value);
        }
        markDirty(key);
    }
};

SqliteSettings::SqliteSettings(fs::path file, LogFn log) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(file);
    impl_->log = std::move(log);
    impl_->open();
}

SqliteSettings::~SqliteSettings() {
    impl_->commit();
    impl_->closeDb(false);
}

int SqliteSettings::GetInt(std::string_view key, int defaultValue) const {
    const StoredValue* v = impl_->find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float SqliteSettings::GetFloat(std::string_view key, float defaultValue) const {
    const StoredValue* v = impl_->find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string SqliteSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoredValue* v = impl_->find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

std::optional<StoredValue> SqliteSettings::Get(std::string_view key) const {
    const StoredValue* v = impl_->find(key);
    if (!v) return std::nullopt;
    return *v;
}

void SqliteSettings::SetInt(std::string_view key, int value) { impl_->set(key, value); }
void SqliteSettings::SetFloat(std::string_view key, float value) { impl_->set(key, value); }
void SqliteSettings::SetString(std::string_view key, std::string_view value) {
    impl_->set(key, value);
}

bool SqliteSettings::HasKey(std::string_view key) const { return impl_->find(key) != nullptr; }

void SqliteSettings::DeleteKey(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;  // no row, or its delete is already pending
    impl_->values.erase(it);
    impl_->markDirty(key);
}

void SqliteSettings::DeleteAll() {
    // Memory mirrors the file after each commit, so an empty map with nothing pending means
    // the table is already empty.
    if (impl_->values.empty() && impl_->dirty.empty()) return;
    impl_->values.clear();
    impl_->dirty.clear();  // the wipe covers every earlier write; later writes re-mark keys
    impl_->clearAll = true;
}

void SqliteSettings::commit() { impl_->commit(); }

std::vector<std::string> SqliteSettings::keys() const {
    std::vector<std::string> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

const fs::path& SqliteSettings::file() const { return impl_->path; }
const fs::path& SqliteSettings::movedAsideTo() const { return impl_->movedAside; }
bool SqliteSettings::persistent() const { return impl_->db != nullptr; }
bool SqliteSettings::hasPendingChanges() const { return impl_->clearAll || !impl_->dirty.empty(); }

}  // namespace scope
