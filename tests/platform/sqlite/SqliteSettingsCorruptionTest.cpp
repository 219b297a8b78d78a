// Files that cannot serve as the store are moved aside untouched, logged once, and replaced
// by an empty store that works and persists.
#include "SqliteTestSupport.h"

#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace scope::test {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// A fixed seed gives the same bytes on every run, so a failing case can be repeated.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// A good store big enough to span several 4 KiB pages.
void writeGoodStore(const fs::path& file) {
    // The values alone take 200 * 100 = 20000 bytes, more than four pages of 4096. The store
    // closes on return, so callers can then edit the file directly.
    SqliteSettings s(file);
    for (int i = 0; i < 200; ++i)
        s.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    s.SetInt("level", 3);
}

// make receives a path where nothing exists yet and leaves something unusable there; name labels
// the case in failure output.
struct BadFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

const BadFileCase kBadFiles[] = {
    {"garbage bytes", [](const fs::path& f) { writeBytes(f, randomBytes(8192, 1)); }},
    {"a few bytes of text", [](const fs::path& f) { writeBytes(f, "hello"); }},
    {"database header then garbage",
     [](const fs::path& f) {
         // The explicit length 16 keeps the zero byte that ends the SQLite header string. With
         // 4080 random bytes the file is exactly one 4096-byte page.
         writeBytes(f, std::string("SQLite format 3\0", 16) + randomBytes(4080, 2));
     }},
    {"pages overwritten",
     [](const fs::path& f) {
         writeGoodStore(f);
         std::string bytes = readBytes(f);
         // A fatal assertion leaves only this lambda, so the test loop checks for it after calling
         // make.
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // The first page stays intact, so the file still opens as a SQLite database and the
         // damage shows only in later pages.
         std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
         writeBytes(f, bytes);
     }},
    {"truncated",
     [](const fs::path& f) {
         writeGoodStore(f);
         std::string bytes = readBytes(f);
         // The extra 100 bytes make the cut fall inside a page: 8 pages, or 32768 bytes, would
         // shrink to 16484, which is 4 pages and 100 bytes.
         bytes.resize(bytes.size() / 2 + 100);
         writeBytes(f, bytes);
     }},
    {"another program's tables",
     [](const fs::path& f) {
         // This database is perfectly sound, but it holds someone else's data, so it must be kept
         // and not written into.
         rawExec(f,
                 "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO players(name) VALUES ('someone');");
     }},
    {"same table name without our application id",
     [](const fs::path& f) {
         // The table name and columns resemble ours, yet that is not enough to claim the file.
         rawExec(f,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER, ival, fval, sval);"
                 "INSERT INTO settings VALUES ('volume', 0, 80, NULL, NULL);");
     }},
    {"our store with an extra table",
     [](const fs::path& f) {
         writeGoodStore(f);
         rawExec(f, "CREATE TABLE extra(x);");
     }},
    {"newer schema version",
     [](const fs::path& f) {
         writeGoodStore(f);
         // The stored rows are still good here. Moving the file aside keeps them for a program
         // that knows the newer layout.
         rawExec(f, "PRAGMA user_version = 2;");
     }},
    {"a folder where the file should be",
     [](const fs::path& f) {
         fs::create_directories(f);
         writeBytes(f / "inside.txt", "keep me");
     }},
};

TEST(SqliteSettingsCorruption, UnusableFileIsMovedAsideAndStoreStartsEmpty) {
    for (const BadFileCase& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so files moved aside by earlier cases cannot be mistaken for
        // this one's.
        TempDir dir;
        const fs::path file = dir / "settings.db";
        c.make(file);
        if (HasFatalFailure()) return;
        const bool isFolder = fs::is_directory(file);
        // Taken before the store opens, since afterwards this path holds the replacement. A folder
        // has no bytes of its own, so the file inside it is checked instead.
        const std::string original = isFolder ? "" : readBytes(file);

        LogLines log;
        // Held by pointer so that it can be closed before the same path is opened again below.
        auto s = std::make_unique<SqliteSettings>(file, log.sink());
        const fs::path moved = s->movedAsideTo();
        ASSERT_FALSE(moved.empty()) << log.joined();
        EXPECT_EQ(moved.parent_path(), file.parent_path());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(moved.filename().string().rfind("settings.db.corrupt-", 0), 0u) << moved;
        if (isFolder) {
            EXPECT_EQ(readBytes(moved / "inside.txt"), "keep me");
        } else {
            EXPECT_EQ(readBytes(moved), original) << "moved file differs from the original";
        }
        ASSERT_EQ(log.lines.size(), 1u) << log.joined();
        EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(moved.string()), std::string::npos) << log.lines[0];

        EXPECT_TRUE(s->persistent());
        EXPECT_THAT(s->keys(), IsEmpty());
        // Several cases began as a good store with level 3. Getting the default back shows that
        // nothing was carried over from the damaged file.
        EXPECT_EQ(s->GetInt("level", -1), -1);
        s->SetInt("after", 1);
        // While this store is open, a second one on the same file would not be able to save.
        s.reset();

        LogLines log2;
        SqliteSettings reopened(file, log2.sink());
        EXPECT_TRUE(reopened.movedAsideTo().empty()) << log2.joined();
        EXPECT_EQ(reopened.keys(), std::vector<std::string>{"after"});
        // One move only: anything else marked corrupt is the moved file's -wal/-shm.
        for (const fs::path& p : filesContaining(dir.path(), ".corrupt-"))
            EXPECT_EQ(p.string().rfind(moved.string(), 0), 0u) << p;
    }
}

// The journal files belong to the file they sit beside: they move with it under matching
// names, so the moved database can still be opened with its last writes.
TEST(SqliteSettingsCorruption, WalAndShmMoveWithTheFile) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        // Another program's WAL database, closed without folding the WAL back in.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode = WAL; CREATE TABLE players(name TEXT);"
                               "INSERT INTO players VALUES ('only in the wal');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The last connection to close normally copies the WAL into the database and deletes it.
        // Turning that off leaves the row in the WAL, as a crash would.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    const fs::path wal = dir / "settings.db-wal";
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_TRUE(fs::exists(dir / "settings.db-shm"));
    // Read before the store opens, while the WAL is still exactly as the other program left it.
    const std::string walBytes = readBytes(wal);

    LogLines log;
    fs::path moved;
    {
        SqliteSettings s(file, log.sink());
        moved = s.movedAsideTo();
        ASSERT_FALSE(moved.empty()) << log.joined();
        // Writes to the new store before the moved files are checked, so they must stay apart from
        // anything it puts beside its own file.
        s.SetInt("fresh", 1);
    }
    // This comparison has to come before the moved database is opened below, because closing that
    // connection may fold the WAL in and remove it.
    EXPECT_EQ(readBytes(moved.string() + "-wal"), walBytes);
    EXPECT_TRUE(fs::exists(moved.string() + "-shm"));

    sqlite3* db = nullptr;
    // SQLite looks for the WAL under the database's own name plus "-wal", so the row can be read
    // only if both were moved under matching names.
    ASSERT_EQ(sqlite3_open(moved.string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM players", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "only in the wal");
    sqlite3_finalize(st);
    sqlite3_close(db);

    EXPECT_EQ(SqliteSettings(file).GetInt("fresh"), 1);
}

// Several bad files in a row (same second, so the same time stamp) each get their own name.
TEST(SqliteSettingsCorruption, MovedFilesAreNeverOverwritten) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    std::vector<std::pair<fs::path, std::string>> moves;
    for (unsigned i = 0; i < 3; ++i) {
        // Size and seed both change with i, giving 1000, 1001 and 1002 different bytes, so each
        // moved file can be told from the others.
        const std::string bytes = randomBytes(1000 + i, 10 + i);
        writeBytes(file, bytes);
        // Closes at the end of each pass, after which the next pass overwrites the fresh store
        // with new garbage.
        SqliteSettings s(file);
        ASSERT_FALSE(s.movedAsideTo().empty());
        moves.emplace_back(s.movedAsideTo(), bytes);
    }
    // Checked only after the last move, so a later move that replaced an earlier file would be
    // caught.
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(moves[i].first.string());
        EXPECT_EQ(readBytes(moves[i].first), moves[i].second);
        for (size_t j = i + 1; j < moves.size(); ++j) EXPECT_NE(moves[i].first, moves[j].first);
    }
}

// A row no writer of ours makes (another tool edited the file) costs only itself: it reads as
// absent, or clamped to what our types hold, with a line naming its key; the file stays.
TEST(SqliteSettingsCorruption, OddRowsAreReadAsAbsentOrClampedAndTheRestIsKept) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    writeGoodStore(file);
    // The columns are key, kind, integer, float and text, with kind 0 for integers, 1 for floats
    // and 2 for strings. The rows go in through plain SQL because the store's own setters cannot
    // produce them.
    rawExec(file,
            "INSERT INTO settings VALUES ('big', 0, 4294967296, NULL, NULL);"
            "INSERT INTO settings VALUES ('small', 0, -4294967296, NULL, NULL);"
            "INSERT INTO settings VALUES ('huge', 1, NULL, 1e300, NULL);"
            "INSERT INTO settings VALUES ('mixed', 0, NULL, NULL, 'text in an integer row');"
            "INSERT INTO settings VALUES (x'6b6579', 2, NULL, NULL, 'a key stored as bytes');");
    LogLines log;
    SqliteSettings s(file, log.sink());
    EXPECT_TRUE(s.movedAsideTo().empty()) << log.joined();
    EXPECT_EQ(s.GetInt("level"), 3);
    // 199 % 26 is 17, so the last key written holds 100 times the letter r.
    EXPECT_EQ(s.GetString("key199"), std::string(100, 'a' + 199 % 26));
    // 4294967296 is 2^32, whose low 32 bits are all zero. Plain truncation would read as 0, so the
    // maximum proves clamping.
    EXPECT_EQ(s.GetInt("big"), std::numeric_limits<int>::max());
    EXPECT_EQ(s.GetInt("small"), std::numeric_limits<int>::min());
    EXPECT_EQ(s.GetFloat("huge"), std::numeric_limits<float>::max());
    // The row claims to be an integer but its integer column is NULL, so there is no value to
    // clamp and the key counts as absent.
    EXPECT_FALSE(s.HasKey("mixed"));
    // Five odd rows give five lines, and the 201 good rows add none.
    ASSERT_EQ(log.lines.size(), 5u) << log.joined();
    for (const char* key : {"\"big\"", "\"small\"", "\"huge\"", "\"mixed\"", "not text"})
        EXPECT_NE(log.joined().find(key), std::string::npos) << key;
    EXPECT_THAT(filesContaining(dir.path(), ".corrupt-"), IsEmpty());
}

TEST(SqliteSettingsCorruption, EmptyFileIsANewStoreNotABadOne) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    // SQLite takes a file of zero length for a new database, and one can be left behind when a
    // program stops before its first write.
    writeBytes(file, "");
    LogLines log;
    {
        SqliteSettings s(file, log.sink());
        EXPECT_TRUE(s.movedAsideTo().empty());
        s.SetInt("x", 1);
    }
    // Reading the value through a second store shows that it reached the file and not just memory.
    EXPECT_EQ(SqliteSettings(file).GetInt("x"), 1);
    EXPECT_THAT(log.lines, IsEmpty());
    EXPECT_THAT(filesContaining(dir.path(), ".corrupt-"), IsEmpty());
}

}  // namespace
}  // namespace scope::test
