// Level-mode progress: "Quest" moves to the next level, "SavedQuest" only ever grows, and the
// last level unlocks nothing further.
#include "state/CLProgress.h"
#include "state/stored_keys.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

class Progress : public RuntimeFixture {
protected:
    CLProgress* progress = nullptr;
    void SetUp() override {
        buildList({"S"});
        scene("S", R"({"objects": [{"name": "GameManager", "components": [{"type": "CLProgress"}]}]})");
        start("S");
        progress = at("/GameManager")->GetComponent<CLProgress>();
    }
    StoredSettings& store() { return rt->settings(); }
};

TEST_F(Progress, UpdateLevelCases) {
    struct Case {
        int savedBefore, won;
        int questAfter, savedAfter;  // -1: key absent
    } cases[] = {
        {0, 3, 4, 4},    // a win unlocks the next level
        {7, 2, 3, 7},    // replaying an early level never lowers progress
        {4, 10, 11, 11}, // winning level 10 unlocks the last one
        {11, 11, -1, 11},  // the last level unlocks nothing: no key is written
        {5, 12, -1, 5},
    };
    for (const Case& c : cases) {
        store().DeleteAll();
        store().SetInt(keys::SavedQuest, c.savedBefore);
        progress->updateLevel(std::string(keys::Quest), c.won);
        if (c.questAfter < 0)
            EXPECT_FALSE(store().HasKey(keys::Quest)) << "won " << c.won;
        else
            EXPECT_EQ(store().GetInt(keys::Quest), c.questAfter) << "won " << c.won;
        EXPECT_EQ(store().GetInt(keys::SavedQuest), c.savedAfter) << "won " << c.won;
    }
}

TEST_F(Progress, GetUpdatedLevelHasNoBoundAndResetClearsProgress) {
    store().SetInt(keys::SavedQuest, 3);
    EXPECT_EQ(progress->getUpdatedLevel(std::string(keys::Quest), 11), 12);
    EXPECT_EQ(store().GetInt(keys::SavedQuest), 12);
    progress->ResetData();
    EXPECT_EQ(store().GetInt(keys::SavedQuest), 0);
    EXPECT_EQ(store().GetInt(keys::Quest), 12) << "reset touches only the saved progress";
}

TEST(StoredKeys, TheTwoFirstTimeKeysDifferOnlyByCase) {
    EXPECT_NE(keys::FirstTime, keys::firstTime);
    EXPECT_EQ(keys::WeaponKeys[0], "Dragunov");
    EXPECT_EQ(keys::WeaponKeys[5], "VSS");
    EXPECT_EQ(keys::DateKeys.front(), "year");
    EXPECT_EQ(keys::DateKeys.back(), "second");
}

}  // namespace
}  // namespace scope::test
