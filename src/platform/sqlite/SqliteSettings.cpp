#include "platform/sqlite/SqliteSettings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>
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
//
// Two games started together on a fresh profile may both find the file empty: the write lock
// taken by BEGIN IMMEDIATE orders them, and IF NOT EXISTS makes the second creation a no-op.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS settings("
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

// How long a lock held by another connection is waited for. Opening happens once, before the
// first frame, so it may wait for a slow tool; a commit happens every frame, so it waits
// less than a frame and otherwise retries at the next one.
// SQLite returns "busy" at once where waiting could deadlock (turning a fresh file to WAL
// while another connection writes it), so opening also retries as a whole.
constexpr int kOpenBusyMs = 5000;
constexpr int kOpenAttemptBusyMs = 100;
constexpr int kCommitBusyMs = 10;

// Only these mean the file itself is unusable; every other failure (locked, read-only, out
// of memory, I/O, full disk) says nothing about the file's contents and must never move it.
bool meansDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

bool meansBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// One line per kind of commit failure: what the player loses, in words.
std::string failureKind(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL: return "disk full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "locked by another program";
        case SQLITE_READONLY: return "file became read-only";
        case SQLITE_IOERR: return "input/output error";
        case SQLITE_CANTOPEN: return "file cannot be opened";
        default: return "error " + std::to_string(rc & 0xff);
    }
}

}  // namespace

struct SqliteSettings::Impl {
    const SqliteSettings* owner = nullptr;
    fs::path path;
    fs::path movedAside;
    int lockFd = -1;          // holds the profile lock while this game runs
    bool readOnly = false;    // the file is read but never written
    bool inUseElsewhere = false;

    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commitTx = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ValueMap values;
    KeySet dirty;           // keys whose row must be written (present in values) or deleted
    bool clearAll = false;  // DeleteAll() since the last commit: wipe the table first
    int failedCommits = 0;
    bool failureLogged = false;       // a failure of this streak is in the log
    std::unordered_set<std::string> loggedKinds;  // commit failures already reported
    int lastRc = SQLITE_OK;           // result of the last failed call (see dbError)

    void say(const std::string& line) const { owner->say(line); }

    std::string dbError() {
        lastRc = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        return db ? sqlite3_errmsg(db) : "out of memory";
    }

    bool saving() const { return db && !readOnly; }

    // Runs SQL that returns no rows we need.
    bool exec(const char* sql, std::string& why) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        const std::string error = dbError();  // also keeps the result code
        why = msg ? msg : error;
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

    // Reads every row. A row that does not follow the schema (written by some other tool) is
    // left in the file untouched and read as absent, or clamped to what our types can hold,
    // with a line naming its key: one odd row must not cost the player the rest.
    bool loadRows(std::string& why) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, ival, fval, sval FROM settings", -1, &st,
                               nullptr) != SQLITE_OK) {
            why = "unexpected table layout: " + dbError();
            return false;
        }
        const auto rowLine = [this](const std::string& key, const std::string& what) {
            say("settings store " + path.string() + ": stored value \"" + key + "\" " + what);
        };
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
                say("settings store " + path.string() + ": skipped a row whose key is not text");
                continue;
            }
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            const int64_t kind = sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int64(st, 1) : -1;
            const int valueCol = kind == kKindInt ? 2 : kind == kKindFloat ? 3 : 4;
            const int type = sqlite3_column_type(st, valueCol);
            if (kind == kKindInt && type == SQLITE_INTEGER) {
                const int64_t v = sqlite3_column_int64(st, 2);
                const int64_t clamped = std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max());
                if (clamped != v)
                    rowLine(key, std::to_string(v) + " does not fit an integer; read as " +
                                     std::to_string(clamped));
                values.emplace(std::move(key), static_cast<int>(clamped));
            } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
                // SQLite stores a bound NaN as NULL, so NULL in a float row reads back as NaN.
                double v = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                               : sqlite3_column_double(st, 3);
                if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) {
                    const double clamped = std::copysign(static_cast<double>(FLT_MAX), v);
                    rowLine(key, "does not fit a float; read as " + std::to_string(clamped));
                    v = clamped;
                }
                values.emplace(std::move(key), static_cast<float>(v));
            } else if (kind == kKindString && type == SQLITE_TEXT) {
                values.emplace(
                    std::move(key),
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                static_cast<size_t>(sqlite3_column_bytes(st, 4))));
            } else {
                rowLine(key, "does not match its kind " + std::to_string(kind) + "; read as absent");
            }
        }
        if (rc != SQLITE_DONE) why = dbError();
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

    // What an attempt to open the file found.
    enum class Opened {
        Ok,
        Unusable,  // not a database, damaged or not ours: the only case that moves the file
        Busy,      // still locked by another connection after the wait
        Failed,    // anything else (permissions, I/O, memory): the file is left alone
    };

    // The outcome of a failed call, from the result code it left behind.
    Opened failedWith() const {
        if (meansDamage(lastRc)) return Opened::Unusable;
        if (meansBusy(lastRc)) return Opened::Busy;
        return Opened::Failed;
    }

    // Opens path as our store and loads it. On anything but Ok, `why` says what was wrong and
    // the connection is closed without having written to the file (except for a fresh file).
    Opened tryOpen(int flags, std::string& why, const std::string& name = {}) {
        why.clear();
        const std::string& file = name.empty() ? path.string() : name;
        const int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            lastRc = db ? sqlite3_extended_errcode(db) : rc;
            closeDb(true);
            // A folder (or anything that is not a file) where the store should be cannot be
            // opened as a database at all.
            std::error_code ec;
            if ((rc & 0xff) == SQLITE_CANTOPEN && pathExists(path) && !fs::is_regular_file(path, ec))
                return Opened::Unusable;
            return failedWith();
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenAttemptBusyMs);
        const Opened outcome = inspectAndLoad(why);
        if (outcome != Opened::Ok) {
            values.clear();
            closeDb(true);
            return outcome;
        }
        sqlite3_busy_timeout(db, kCommitBusyMs);
        return Opened::Ok;
    }

    Opened inspectAndLoad(std::string& why) {
        readOnly = sqlite3_db_readonly(db, "main") == 1;
        // Everything up to the load only reads, so a file that is not ours is moved aside
        // byte for byte as it was found.
        std::string check;
        if (!queryText("PRAGMA quick_check", check, why)) return failedWith();
        if (check != "ok") {
            why = "damaged: " + check;
            return Opened::Unusable;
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
            return failedWith();
        const bool fresh = objects == 0 && (appId == 0 || appId == kApplicationId);
        if (!fresh) {
            if (appId != kApplicationId || version != kSchemaVersion || tables != 1 ||
                objects != 1) {
                why = "not a settings store (application id " + std::to_string(appId) +
                      ", version " + std::to_string(version) + ", " + std::to_string(objects) +
                      " schema objects)";
                return Opened::Unusable;
            }
            if (!loadRows(why)) return failedWith();
        }
        if (readOnly) return Opened::Ok;  // nothing below may write

        // A fresh store holds nothing yet: creating it (the switch to WAL and the table) need
        // not wait for the disk, which costs six syncs. A power cut meanwhile leaves at worst
        // a damaged empty file, moved aside at the next start; a crash of the game loses
        // nothing, since the system still writes out what it was handed. Play then commits
        // with the setting below.
        if (fresh && !exec("PRAGMA synchronous = OFF", why)) return failedWith();
        std::string mode;
        if (!queryText("PRAGMA journal_mode = WAL", mode, why)) return failedWith();
        // Some file systems cannot share memory between processes; the store still works
        // with a rollback journal, only commits cost an extra write.
        if (mode != "wal")
            say("settings store " + path.string() + ": journal mode is '" + mode + "', not WAL");
        // With WAL, NORMAL keeps every commit across a crash of the game; only a power cut
        // can lose the last commits, never corrupt the file.
        if (fresh) {
            if (!exec(kCreateSchema, why)) {
                if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return failedWith();
            }
            // Another game may have created the table first and already written to it.
            if (!loadRows(why)) return failedWith();
        }
        if (!exec("PRAGMA synchronous = NORMAL", why)) return failedWith();

        const bool ok =
            prepare("BEGIN IMMEDIATE", begin, why) && prepare("COMMIT", commitTx, why) &&
            prepare(
                "INSERT OR REPLACE INTO settings(key, kind, ival, fval, sval) "
                "VALUES (?1, ?2, ?3, ?4, ?5)",
                upsert, why) &&
            prepare("DELETE FROM settings WHERE key = ?1", remove, why) &&
            prepare("DELETE FROM settings", removeAll, why);
        return ok ? Opened::Ok : failedWith();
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

    // One game at a time writes a profile. The lock is an flock on "<file>.lock", which the
    // system drops when the process ends however it ends, so a killed game never leaves its
    // profile locked. Returns false only when another process holds the lock; a lock file
    // that cannot be made (read-only folder) leaves the decision to the file's own access.
    bool lockProfile() {
        const std::string lockPath = withSuffix(path, ".lock").string();
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd < 0) lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (lockFd < 0) return true;
        int rc;
        do rc = ::flock(lockFd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0 || errno != EWOULDBLOCK) return true;
        ::close(lockFd);
        lockFd = -1;
        return false;
    }

    void unlockProfile() {
        if (lockFd >= 0) ::close(lockFd);
        lockFd = -1;
    }

    // The file as a URI that opens it as never changing (no locks, no -shm file needed).
    std::string immutableUri() const {
        std::string uri = "file:";
        for (unsigned char c : path.string()) {
            if (std::isalnum(c) || std::strchr("/-._~", c)) {
                uri += static_cast<char>(c);
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                uri += '%';
                uri += kHex[c >> 4];
                uri += kHex[c & 15];
            }
        }
        return uri + "?immutable=1";
    }

    void open() {
        const std::string store = "settings store " + path.string();
        std::error_code ec;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        if (ec) {
            say(store + ": cannot create folder " + path.parent_path().string() + " (" +
                ec.message() + "); settings will not be saved");
            return;
        }
        std::string why;
        if (!lockProfile()) {
            inUseElsewhere = true;
            // Read what the other game has saved so far, then let go of the file.
            const bool read = pathExists(path) && tryOpen(SQLITE_OPEN_READONLY, why) == Opened::Ok;
            closeDb(true);
            readOnly = false;
            say(store + " is in use by another running game: " +
                (read ? "playing with the values stored so far" : "playing with an empty store (" + why + ")") +
                "; changes in this game will not be saved");
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyMs);
        Opened outcome;
        while ((outcome = tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why)) == Opened::Busy &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A file we may not write, or one in a folder we may not write (no room for its
        // journal), can still be read.
        if (outcome == Opened::Failed && pathExists(path)) {
            std::string readWhy;
            // In a folder where no -shm file can be made, no other game can be writing the
            // file either, so it may be read as an unchanging file.
            if (tryOpen(SQLITE_OPEN_READONLY, readWhy) == Opened::Ok ||
                tryOpen(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, readWhy, immutableUri()) == Opened::Ok) {
                readOnly = true;
                outcome = Opened::Ok;
            } else {
                why += "; reading only: " + readWhy;
            }
        }
        switch (outcome) {
            case Opened::Ok:
                if (readOnly)
                    say(store + " cannot be written: playing with the stored values; changes will not be saved");
                return;
            case Opened::Busy:
                say(store + " is locked by another program (" + why + ") after waiting " +
                    std::to_string(kOpenBusyMs / 1000) + " s: left as it is; settings will not be saved");
                return;
            case Opened::Failed:
                say(store + (pathExists(path) ? " cannot be opened (" : " cannot be created (") + why +
                    "): left as it is; settings will not be saved");
                return;
            case Opened::Unusable:
                break;
        }

        std::string where, moveError;
        if (!moveAside(where, moveError)) {
            say(store + " cannot be read (" + why + ") and could not be moved aside (" + moveError +
                "); settings will not be saved");
            return;
        }
        say(store + " cannot be read (" + why + "); moved it to " + where + " and started an empty store");
        std::string freshWhy;
        if (tryOpen(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, freshWhy) != Opened::Ok)
            say(store + ": fresh file cannot be created (" + freshWhy + "); settings will not be saved");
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
        // A store that cannot save said so once when it opened; its changes live in memory.
        if (!saving()) return;
        std::string why;
        if (writePending(why)) {
            if (failureLogged)
                say("settings store " + path.string() + ": progress is being saved again (after " +
                    std::to_string(failedCommits) + " failed commits)");
            failedCommits = 0;
            failureLogged = false;
            dirty.clear();
            clearAll = false;
            return;
        }
        const int rc = lastRc;
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        ++failedCommits;
        // One line per kind of failure: a full disk fails every frame and must not flood the log.
        if (loggedKinds.insert(failureKind(rc)).second) {
            failureLogged = true;
            say("settings store " + path.string() + ": commit failed (" + why +
                "): progress is not being saved; the changes are kept in memory and retried every frame");
        }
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
    setLog(std::move(log));
    impl_->owner = this;
    impl_->path = std::move(file);
    impl_->open();
}

SqliteSettings::~SqliteSettings() {
    impl_->commit();
    impl_->closeDb(false);
    impl_->unlockProfile();
}

const StoredValue* SqliteSettings::find(std::string_view key) const { return impl_->find(key); }

void SqliteSettings::SetInt(std::string_view key, int value) { impl_->set(key, value); }
void SqliteSettings::SetFloat(std::string_view key, float value) { impl_->set(key, value); }
void SqliteSettings::SetString(std::string_view key, std::string_view value) {
    impl_->set(key, value);
}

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
bool SqliteSettings::persistent() const { return impl_->saving(); }
bool SqliteSettings::readOnly() const { return impl_->readOnly; }
bool SqliteSettings::inUseElsewhere() const { return impl_->inUseElsewhere; }
bool SqliteSettings::hasPendingChanges() const { return impl_->clearAll || !impl_->dirty.empty(); }

}  // namespace scope
