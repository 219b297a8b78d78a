// A good store met in bad circumstances: locked by another connection, open in another game,
// read-only, on a full disk. None of these is damage: the file is never moved aside, no stored
// value is lost, and the log says once what the player should know.
#include "SqliteTestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/StoreFaults.h"

namespace scope::test {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

void writeStore(const fs::path& file, int coins) {
    SqliteSettings s(file);
    s.SetInt("TotalScore", coins);
    s.SetString("name", "kept");
}

// Another program holds the whole file for a moment (an exclusive lock blocks even readers):
// opening waits for it instead of taking "database is locked" for damage.
TEST(SqliteSettingsFaults, AStoreLockedForAMomentIsWaitedFor) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    writeStore(file, 450);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(300ms);
        sqlite3_exec(other, "COMMIT; PRAGMA locking_mode = NORMAL; SELECT 1 FROM settings;", nullptr, nullptr,
                     nullptr);
        sqlite3_close(other);
    });
    LogLines log;
    auto s = std::make_unique<SqliteSettings>(file, log.sink());
    release.join();
    EXPECT_TRUE(s->movedAsideTo().empty()) << log.joined();
    EXPECT_TRUE(s->persistent()) << log.joined();
    EXPECT_EQ(s->GetInt("TotalScore"), 450);
    EXPECT_THAT(log.lines, IsEmpty());
    s->SetInt("TotalScore", 550);
    s.reset();
    EXPECT_EQ(SqliteSettings(file).GetInt("TotalScore"), 550);
}

// A lock that outlasts the wait still says nothing about the file: it stays where it is,
// byte for byte, and the game plays on without saving.
TEST(SqliteSettingsFaults, AStoreLockedForLongIsLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    writeStore(file, 450);
    const std::string bytes = readBytes(file);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogLines log;
    {
        SqliteSettings s(file, log.sink());
        EXPECT_TRUE(s.movedAsideTo().empty());
        EXPECT_FALSE(s.persistent());
        ASSERT_EQ(log.lines.size(), 1u) << log.joined();
        EXPECT_NE(log.lines[0].find("locked"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("will not be saved"), std::string::npos) << log.lines[0];
        s.SetInt("TotalScore", 1);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_THAT(filesContaining(dir.path(), ".corrupt-"), IsEmpty());
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(SqliteSettings(file).GetInt("TotalScore"), 450);
}

// Two games on one profile: the second reads what the first has saved, says the profile is
// in use, and never writes, so neither overwrites the other's progress. Once the first has
// quit, the next launch owns the profile again.
TEST(SqliteSettingsFaults, ASecondGameOnAProfileReadsButNeverWrites) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    LogLines firstLog, secondLog;
    auto first = std::make_unique<SqliteSettings>(file, firstLog.sink());
    first->SetInt("TotalScore", 500);
    first->commit();

    {
        SqliteSettings second(file, secondLog.sink());
        EXPECT_TRUE(second.inUseElsewhere());
        EXPECT_FALSE(second.persistent());
        EXPECT_TRUE(second.movedAsideTo().empty());
        EXPECT_EQ(second.GetInt("TotalScore"), 500);
        ASSERT_EQ(secondLog.lines.size(), 1u) << secondLog.joined();
        EXPECT_NE(secondLog.lines[0].find("in use by another running game"), std::string::npos);
        second.SetInt("TotalScore", 999);  // kept in this game's memory only
        second.commit();
        EXPECT_EQ(second.GetInt("TotalScore"), 999);
        EXPECT_EQ(secondLog.lines.size(), 1u) << secondLog.joined();

        first->SetInt("TotalScore", 600);
        first->commit();
    }
    first.reset();
    EXPECT_THAT(firstLog.lines, IsEmpty());
    LogLines thirdLog;
    SqliteSettings third(file, thirdLog.sink());
    EXPECT_EQ(third.GetInt("TotalScore"), 600);
    EXPECT_TRUE(third.persistent());
    EXPECT_THAT(thirdLog.lines, IsEmpty());
}

// Two real processes started together on a fresh profile, many times over: both start,
// exactly one saves, the store always has its table and nothing is ever moved aside.
TEST(SqliteSettingsFaults, TwoLaunchesOnAFreshProfileNeverBreakTheStore) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const fs::path file = dir / "settings.db";
        // go: the parent lets both children start at once; ready: each child says it has
        // opened and committed; done: the parent lets them quit only when both have, so
        // the two games really run side by side (on a loaded machine the first could
        // otherwise be gone before the second starts, and then both may rightly save).
        int go[2], ready[2], done[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        pid_t pids[2];
        for (int child = 0; child < 2; ++child) {
            pids[child] = fork();
            ASSERT_NE(pids[child], -1);
            if (pids[child] == 0) {
                close(go[1]);
                close(ready[0]);
                close(done[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(20);
                LogLines log;
                SqliteSettings s(file, log.sink());
                if (!s.movedAsideTo().empty()) _exit(21);
                s.SetInt("child" + std::to_string(child), 1);
                s.commit();
                int code = 23;
                if (s.persistent()) code = s.hasPendingChanges() ? 22 : 0;
                else if (s.inUseElsewhere() && log.lines.size() == 1) code = 10;
                if (write(ready[1], "r", 1) != 1) _exit(24);
                if (read(done[0], &c, 1) != 0) _exit(25);
                _exit(code);
            }
        }
        close(go[0]);
        close(ready[1]);
        close(done[0]);
        close(go[1]);  // both children see end-of-file at once
        char both[2];
        ASSERT_EQ(read(ready[0], both, 1), 1);
        ASSERT_EQ(read(ready[0], both + 1, 1), 1);
        close(ready[0]);
        close(done[1]);
        int saving = 0;
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 10) << "child exited with " << code;
            saving += code == 0;
        }
        EXPECT_EQ(saving, 1);
        EXPECT_THAT(filesContaining(dir.path(), ".corrupt-"), IsEmpty());
        LogLines log;
        SqliteSettings after(file, log.sink());
        EXPECT_THAT(log.lines, IsEmpty());
        EXPECT_EQ(after.keys().size(), 1u);
    }
}

// Another program (or an older game without the profile lock) creates the store at the same
// moment as we do: our open waits for its creation and joins it rather than failing on the
// table it finds half-made.
TEST(SqliteSettingsFaults, AConcurrentCreatorOfAFreshStoreIsJoined) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    // Like any careful program, the other creator waits for a lock rather than giving up:
    // its COMMIT needs our open's brief read locks to pass.
    sqlite3_busy_timeout(other, 10000);
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE;"
                           "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,"
                           " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
                           " ival INTEGER, fval, sval TEXT) WITHOUT ROWID;"
                           "PRAGMA application_id = 1396919374; PRAGMA user_version = 1;"
                           "INSERT INTO settings VALUES ('TotalScore', 0, 70, NULL, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    int committed = -1;
    std::thread finish([other, &committed] {
        std::this_thread::sleep_for(300ms);
        committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    LogLines log;
    {
        SqliteSettings s(file, log.sink());
        finish.join();
        ASSERT_EQ(committed, SQLITE_OK);
        EXPECT_TRUE(s.movedAsideTo().empty()) << log.joined();
        ASSERT_TRUE(s.persistent()) << log.joined();
        EXPECT_EQ(s.GetInt("TotalScore"), 70);
        s.SetInt("Quest", 2);
    }
    EXPECT_THAT(log.lines, IsEmpty());
    SqliteSettings s(file);
    EXPECT_EQ(s.GetInt("TotalScore"), 70);
    EXPECT_EQ(s.GetInt("Quest"), 2);
}

struct ReadOnlyCase {
    const char* name;
    mode_t fileMode, folderMode;
};

// A store the game may read but not write: the player keeps the stored values, the log says
// once that changes cannot be saved, and the file is neither moved nor changed.
TEST(SqliteSettingsFaults, AReadOnlyStoreIsPlayedOnWithItsValues) {
    const ReadOnlyCase cases[] = {
        {"read-only file", 0444, 0777},
        {"read-only folder", 0666, 0555},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir / "profile";
        const fs::path file = folder / "settings.db";
        writeStore(file, 1234);
        const std::string bytes = readBytes(file);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

        const std::string problems = asUnprivileged([&]() -> std::string {
            LogLines log;
            SqliteSettings s(file, log.sink());
            std::string out;
            if (!s.movedAsideTo().empty()) out += "moved aside; ";
            if (!s.readOnly() || s.persistent()) out += "not read-only; ";
            if (s.GetInt("TotalScore") != 1234) out += "coins read as " + std::to_string(s.GetInt("TotalScore")) + "; ";
            if (s.GetString("name") != "kept") out += "name lost; ";
            s.SetInt("TotalScore", 1334);
            s.commit();
            s.commit();
            if (s.GetInt("TotalScore") != 1334) out += "the change is not kept in memory; ";
            if (log.lines.size() != 1 || log.lines[0].find("cannot be written") == std::string::npos ||
                log.lines[0].find("will not be saved") == std::string::npos)
                out += "log: " + log.joined();
            return out;
        });
        EXPECT_EQ(problems, "");
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(readBytes(file), bytes);
        EXPECT_THAT(filesContaining(folder, ".corrupt-"), IsEmpty());
    }
}

// A full disk fails every commit: the game plays on from memory, the log says once that
// progress is not being saved and once when it is again, and the file keeps its last good
// commit throughout.
TEST(SqliteSettingsFaults, AFullDiskKeepsTheFileAndSaysSoOnce) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    FullDisk disk;
    LogLines log;
    auto s = std::make_unique<SqliteSettings>(file, log.sink());
    s->SetInt("TotalScore", 100);
    s->commit();

    disk.fill();
    for (int frame = 0; frame < 5; ++frame) {
        s->SetInt("TotalScore", 200 + frame);
        s->SetString("big", std::string(20000, 'x'));  // more than a page: the WAL must grow
        s->commit();
        EXPECT_TRUE(s->hasPendingChanges());
    }
    EXPECT_EQ(s->GetInt("TotalScore"), 204);
    ASSERT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_NE(log.lines[0].find("not being saved"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("full"), std::string::npos) << log.lines[0];
    {
        sqlite3* other = nullptr;  // what another launch would find meanwhile
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
        disk.free();
        std::string check;
        sqlite3_exec(
            other, "PRAGMA integrity_check",
            [](void* out, int, char** v, char**) {
                *static_cast<std::string*>(out) = v[0];
                return 0;
            },
            &check, nullptr);
        sqlite3_close(other);
        disk.fill();
        EXPECT_EQ(check, "ok");
    }

    disk.free();
    s->commit();
    EXPECT_FALSE(s->hasPendingChanges());
    ASSERT_EQ(log.lines.size(), 2u) << log.joined();
    EXPECT_NE(log.lines[1].find("saved again"), std::string::npos) << log.lines[1];
    disk.fill();
    s->SetInt("TotalScore", 300);
    s->commit();
    EXPECT_EQ(log.lines.size(), 2u) << "the same kind of failure is told once: " << log.joined();
    disk.free();
    s.reset();

    LogLines reopenLog;
    SqliteSettings reopened(file, reopenLog.sink());
    EXPECT_EQ(reopened.GetInt("TotalScore"), 300);
    EXPECT_EQ(reopened.GetString("big").size(), 20000u);
    EXPECT_THAT(reopenLog.lines, IsEmpty());
}

}  // namespace
}  // namespace scope::test
