// Behaviour of the settings store seen through the StoredSettings interface, both live (from
// memory) and after reopening the file, plus commit failure and crash behaviour.
#include "SqliteTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace scope::test {
namespace {

using ::testing::IsEmpty;

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

class SqliteSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteSettings> open() {
        return std::make_unique<SqliteSettings>(file, log.sink());
    }

    TempDir dir;
    std::filesystem::path file = dir / "settings.db";
    LogLines log;
};

// Expected reads for one key, with defaults that cannot be confused with stored values.
struct ReadCase {
    const char* key;
    bool present;
    int asInt;
    float asFloat;
    const char* asString;
};
constexpr int kIntDefault = -7;
constexpr float kFloatDefault = -7.5f;
constexpr const char* kStringDefault = "dflt";

void writeTableKeys(StoredSettings& s) {
    s.SetInt("volume", 80);
    s.SetInt("Volume", 3);  // differs only in case: a separate key
    s.SetFloat("sensitivity", 1.25f);
    s.SetString("name", "Marksman");
    s.SetInt("tutorialDone", 0);  // a presence flag: present although it holds 0
    s.SetInt("retyped", 5);
    s.SetString("retyped", "now text");  // a later write of another type replaces the kind
    s.SetFloat("wholeFloat", 2.0f);      // a float that looks like an integer stays a float
}

const ReadCase kReadCases[] = {
    {"volume", true, 80, kFloatDefault, kStringDefault},
    {"Volume", true, 3, kFloatDefault, kStringDefault},
    {"VOLUME", false, kIntDefault, kFloatDefault, kStringDefault},
    {"sensitivity", true, kIntDefault, 1.25f, kStringDefault},
    {"name", true, kIntDefault, kFloatDefault, "Marksman"},
    {"tutorialDone", true, 0, kFloatDefault, kStringDefault},
    {"retyped", true, kIntDefault, kFloatDefault, "now text"},
    {"wholeFloat", true, kIntDefault, 2.0f, kStringDefault},
    {"missing", false, kIntDefault, kFloatDefault, kStringDefault},
    {"", false, kIntDefault, kFloatDefault, kStringDefault},
};

void expectReads(const StoredSettings& s, const char* when) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(std::string(when) + ", key '" + c.key + "'");
        EXPECT_EQ(s.HasKey(c.key), c.present);
        EXPECT_EQ(s.Get(c.key).has_value(), c.present);
        EXPECT_EQ(s.GetInt(c.key, kIntDefault), c.asInt);
        EXPECT_EQ(s.GetFloat(c.key, kFloatDefault), c.asFloat);
        EXPECT_EQ(s.GetString(c.key, kStringDefault), c.asString);
    }
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"Volume", "name", "retyped", "sensitivity",
                                                  "tutorialDone", "volume", "wholeFloat"}));
}

TEST_F(SqliteSettingsTest, TypedReadsAndDefaultsLiveAndAfterReopen) {
    {
        auto s = open();
        writeTableKeys(*s);
        expectReads(*s, "before commit");
        s->commit();
        expectReads(*s, "after commit");
    }
    auto s = open();
    expectReads(*s, "after reopen");
    // A read of the wrong type is told once per key and store, naming the key: two stores
    // here, and seven keys that hold another type than some read asks for.
    ASSERT_EQ(log.lines.size(), 14u) << log.joined();
    for (const char* key : {"volume", "Volume", "sensitivity", "name", "tutorialDone", "retyped", "wholeFloat"}) {
        const std::string quoted = std::string("\"") + key + "\"";
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [&](const std::string& l) { return l.find(quoted) != std::string::npos; }),
                  2)
            << key;
    }
}

TEST_F(SqliteSettingsTest, EdgeValuesRoundTripExactly) {
    const float floats[] = {-0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0.1f,
                            16777217.0f};
    const std::string strings[] = {"", std::string("nul\0inside", 10), "\xc3\xa9\xe2\x82\xac utf-8",
                                   std::string(70000, 'x')};
    {
        auto s = open();
        s->SetInt("min", std::numeric_limits<int>::min());
        s->SetInt("max", std::numeric_limits<int>::max());
        for (size_t i = 0; i < std::size(floats); ++i)
            s->SetFloat("f" + std::to_string(i), floats[i]);
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        for (size_t i = 0; i < std::size(strings); ++i)
            s->SetString("s" + std::to_string(i), strings[i]);
        s->SetString(std::string("key\0with nul", 12), "k");
        s->SetInt("", 42);  // the empty key is a key like any other
    }                       // the destructor commits
    auto s = open();
    EXPECT_EQ(s->GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(s->GetInt("max"), std::numeric_limits<int>::max());
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(bits(s->GetFloat("f" + std::to_string(i), 99.0f)), bits(floats[i]))
            << "float #" << i;
    EXPECT_TRUE(std::isnan(s->GetFloat("nan")));
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(s->GetString("s" + std::to_string(i), "dflt"), strings[i]) << "string #" << i;
    EXPECT_EQ(s->GetString(std::string("key\0with nul", 12)), "k");
    EXPECT_EQ(s->GetString("key"), "");  // the NUL is part of the key, not its end
    EXPECT_EQ(s->GetInt(""), 42);
    EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(SqliteSettingsTest, DeleteKeyCommittedAndUncommitted) {
    {
        auto s = open();
        s->SetInt("a", 1);
        s->SetInt("b", 2);
        s->commit();
        s->DeleteKey("a");  // committed row
        s->SetInt("c", 3);
        s->DeleteKey("c");     // never reached the file
        s->DeleteKey("nope");  // absent: nothing to do
        s->DeleteKey("b");
        s->SetFloat("b", 2.5f);  // deleted then written again in the same frame
        EXPECT_FALSE(s->HasKey("a"));
        EXPECT_FALSE(s->HasKey("c"));
        EXPECT_EQ(s->GetInt("a", -1), -1);
        s->commit();
    }
    auto s = open();
    EXPECT_EQ(s->keys(), std::vector<std::string>{"b"});
    EXPECT_EQ(s->GetFloat("b"), 2.5f);
}

TEST_F(SqliteSettingsTest, DeleteAllThenEveryReadGivesDefaults) {
    {
        auto s = open();
        writeTableKeys(*s);
        s->commit();
        s->SetInt("uncommitted", 1);
        s->DeleteAll();
        for (const ReadCase& c : kReadCases) {
            SCOPED_TRACE(c.key);
            EXPECT_FALSE(s->HasKey(c.key));
            EXPECT_EQ(s->GetInt(c.key, kIntDefault), kIntDefault);
            EXPECT_EQ(s->GetFloat(c.key, kFloatDefault), kFloatDefault);
            EXPECT_EQ(s->GetString(c.key, kStringDefault), kStringDefault);
        }
        EXPECT_FALSE(s->HasKey("uncommitted"));
        EXPECT_THAT(s->keys(), IsEmpty());
        s->commit();
    }
    auto s = open();
    EXPECT_THAT(s->keys(), IsEmpty());
}

TEST_F(SqliteSettingsTest, DeleteAllFollowedByWritesInTheSameFrame) {
    {
        auto s = open();
        s->SetInt("a", 1);
        s->SetInt("b", 2);
        s->SetInt("e", 5);
        s->commit();
        s->SetInt("e", 50);  // pending before the wipe: must not come back
        s->DeleteAll();
        s->SetInt("b", 3);  // same key as a wiped row
        s->SetString("d", "new");
        s->DeleteAll();  // a second wipe in the frame drops the writes before it
        s->SetInt("b", 4);
        s->SetInt("f", 6);
        s->commit();
    }
    auto s = open();
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"b", "f"}));
    EXPECT_EQ(s->GetInt("b"), 4);
    EXPECT_EQ(s->GetInt("f"), 6);
}

// Another process holding the write lock stands in for a failing disk: the commit fails,
// the change stays pending, and the next commit after the lock is gone writes it.
TEST_F(SqliteSettingsTest, FailedCommitIsLoggedAndRetried) {
    auto s = open();
    s->SetInt("gold", 1);
    s->SetInt("wiped", 1);
    s->commit();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    s->commit();  // nothing changed: no transaction is even attempted
    EXPECT_THAT(log.lines, IsEmpty());
    s->SetInt("gold", 1);  // same value: not a change
    EXPECT_FALSE(s->hasPendingChanges());

    s->DeleteAll();
    s->SetInt("gold", 5);
    s->commit();
    ASSERT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_NE(log.lines[0].find("commit failed"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_TRUE(s->hasPendingChanges());
    s->commit();  // same error again: retried, not logged again
    EXPECT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_EQ(s->GetInt("gold"), 5);  // memory keeps the new value meanwhile

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s->commit();
    EXPECT_FALSE(s->hasPendingChanges());
    ASSERT_EQ(log.lines.size(), 2u) << log.joined();
    EXPECT_NE(log.lines[1].find("saved again"), std::string::npos) << log.lines[1];
    s.reset();

    auto reopened = open();
    EXPECT_EQ(reopened->keys(), std::vector<std::string>{"gold"});
    EXPECT_EQ(reopened->GetInt("gold"), 5);
}

// The child stands in for the game being killed: _exit skips the destructor, so only what
// commit() made durable may survive.
TEST_F(SqliteSettingsTest, CrashKeepsCommittedWritesAndLosesUncommittedOnes) {
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        auto* s = new SqliteSettings(file);  // deliberately never destroyed
        s->SetInt("a", 1);
        s->SetString("name", "kept");
        s->commit();
        s->SetInt("a", 9);
        s->SetInt("b", 2);
        s->DeleteKey("name");
        _exit(s->hasPendingChanges() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    auto s = open();
    EXPECT_EQ(s->GetInt("a"), 1);
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_TRUE(s->movedAsideTo().empty());
}

TEST_F(SqliteSettingsTest, CreatesMissingParentFolders) {
    file = dir / "profiles/player one/settings.db";
    {
        auto s = open();
        EXPECT_TRUE(s->persistent());
        s->SetInt("x", 1);
    }
    EXPECT_EQ(open()->GetInt("x"), 1);
    EXPECT_THAT(log.lines, IsEmpty());
}

// A folder that cannot be created (a file is in the way) must not stop the game: the store
// works from memory and says once that nothing is saved.
TEST_F(SqliteSettingsTest, UnusableFolderGivesMemoryOnlyStore) {
    writeBytes(dir / "blocker", "not a folder");
    file = dir / "blocker/settings.db";
    auto s = open();
    EXPECT_FALSE(s->persistent());
    ASSERT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_NE(log.lines[0].find("blocker"), std::string::npos) << log.lines[0];
    s->SetInt("x", 3);
    EXPECT_EQ(s->GetInt("x"), 3);
    s->commit();
    s->commit();
    EXPECT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_TRUE(s->hasPendingChanges());
    EXPECT_EQ(readBytes(dir / "blocker"), "not a folder");
}

}  // namespace
}  // namespace scope::test
