// Stored values the game relies on the range of: clamped when read, with one line naming the
// key, and coin sums that stop at the limits instead of wrapping.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/MemorySettings.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The log callback captures this, so an instance has to stay where it was constructed: a copied
// callback would still append to the first object's lines.
struct LoggedStore {
    MemorySettings store;
    std::vector<std::string> lines;
    LoggedStore() {
        store.setLog([this](const std::string& l) { lines.push_back(l); });
    }
};

TEST(StoredValues, ReadsOutsideTheWritersRangeAreClampedAndNamed) {
    struct Case {
        std::string_view key;
        int stored;
        // A plain function pointer lets one loop drive readers that each have their own range.
        int (*read)(const StoredSettings&);
        int expected;
    };
    // The rows pin both ends: quest stays within -1 to 12, story level within -1 to 5, and coins
    // have a floor of 0 but may reach kMax. The negative coin row is what 2147483600 + 100 becomes
    // when it wraps: 2147483700 - 4294967296 = -2147483596.
    const Case cases[] = {
        {keys::Quest, 5, stored::quest, 5},
        {keys::Quest, 12, stored::quest, 12},  // one past the last: the tables' "no such mission"
        {keys::Quest, kMax, stored::quest, 12},
        {keys::Quest, -3, stored::quest, -1},
        {keys::StoryLevel, 4, stored::storyLevel, 4},
        {keys::StoryLevel, kMax, stored::storyLevel, 5},
        {keys::StoryLevel, kMin, stored::storyLevel, -1},
        {keys::TotalScore, kMax, stored::coins, kMax},
        {keys::TotalScore, -2147483596, stored::coins, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // A new store for each row keeps an earlier warning about the same key from affecting this
        // row's count.
        LoggedStore s;
        s.store.SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(s.store), c.expected);
        // The second read must give the same value without adding a line, which the count below
        // depends on.
        EXPECT_EQ(c.read(s.store), c.expected);
        if (c.stored == c.expected) {
            EXPECT_TRUE(s.lines.empty());
        } else {
            ASSERT_EQ(s.lines.size(), 1u) << "once, however often it is read";
            // The quotes are part of the search, so a longer key containing this one does not
            // match.
            EXPECT_NE(s.lines[0].find('"' + std::string(c.key) + '"'), std::string::npos) << s.lines[0];
        }
    }
}

TEST(StoredValues, AbsentOrMistypedValuesReadAsUnset) {
    LoggedStore s;
    EXPECT_EQ(stored::quest(s.store), 0);
    EXPECT_TRUE(s.lines.empty());
    s.store.SetString(keys::Quest, "7");
    s.store.SetFloat(keys::TotalScore, 1e9f);
    // The string "7" is not parsed and the float is not converted, although both would fit an int.
    EXPECT_EQ(stored::quest(s.store), 0);
    EXPECT_EQ(stored::coins(s.store), 0);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_NE(s.lines[0].find("\"Quest\" holds a string"), std::string::npos) << s.lines[0];
    EXPECT_NE(s.lines[1].find("\"TotalScore\" holds a float"), std::string::npos) << s.lines[1];
}

TEST(StoredValues, CoinSumsSaturate) {
    struct Case {
        int balance, amount, after;
    };
    // The first sum would pass kMax by 53, so it stops there; 100 - 400 would be -300, so it stops
    // at 0.
    const Case cases[] = {
        {2147483600, 100, kMax},  // a reward on a nearly full purse
        {kMax, kMax, kMax},
        {500, -400, 100},         // a purchase
        {100, -400, 0},           // never below zero
        {0, kMin, 0},
        {450, 100, 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.amount));
        MemorySettings s;
        s.SetInt(keys::TotalScore, c.balance);
        stored::addCoins(s, c.amount);
        EXPECT_EQ(s.GetInt(keys::TotalScore), c.after);
    }
    // The floor of zero belongs to addCoins: saturatingAdd stops only at the int limits, so -5 + 3
    // stays -2.
    EXPECT_EQ(stored::saturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(stored::saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(stored::saturatingAdd(-5, 3), -2);
}

}  // namespace
}  // namespace scope::test
