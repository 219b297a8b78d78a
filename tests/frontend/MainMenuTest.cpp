// The main menu: the star rating's thresholds and how the menu starts for the stored state.
#include "FrontendFixture.h"
#include "frontend/mainmenu.h"
#include "platform/media/AudioSource.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

// The star images start disabled and both panels inactive, so a lit star or an open panel in a
// test is the menu's doing. Exit starts active and OnBoard inactive for the same reason: the
// start-state checks expect the opposite. A path such as "/Stars/S1:Image" names an object, then
// the component on it.
constexpr const char* kMenuScene = R"({"objects": [
    {"name": "Menu", "components": [{"type": "AudioSource", "fields": {"clip": "music_menu", "loop": true}},
        {"type": "mainmenu", "fields": {
            "exitscreen": "/Exit", "OnBoard": "/OnBoard", "play": "/Play",
            "musicbtn": "/MusicOff", "musicbtn1": "/MusicOn",
            "stars": ["/Stars/S1:Image", "/Stars/S2:Image", "/Stars/S3:Image", "/Stars/S4:Image", "/Stars/S5:Image"],
            "rateBtn": "/Rate", "commentBtn": "/Comment"}}]},
    {"name": "Exit"}, {"name": "OnBoard", "active": false}, {"name": "Play"},
    {"name": "MusicOff"}, {"name": "MusicOn"},
    {"name": "Stars", "children": [
        {"name": "S1", "components": [{"type": "Image", "enabled": false}]},
        {"name": "S2", "components": [{"type": "Image", "enabled": false}]},
        {"name": "S3", "components": [{"type": "Image", "enabled": false}]},
        {"name": "S4", "components": [{"type": "Image", "enabled": false}]},
        {"name": "S5", "components": [{"type": "Image", "enabled": false}]}]},
    {"name": "Rate", "active": false}, {"name": "Comment", "active": false}]})";

class MainMenu : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        // Loading and InAppPurchase are the two places PlayLevel can lead to. They stay empty
        // because the tests check only which scene becomes active.
        buildList({"MainMenu", "Loading", "InAppPurchase"});
        scene("MainMenu", kMenuScene);
        scene("Loading", R"({"objects": []})");
        scene("InAppPurchase", R"({"objects": []})");
    }
    mainmenu* menu() { return comp<mainmenu>("/Menu"); }
    int litStars() {
        int n = 0;
        // enabled() is a bool, so each lit star adds 1.
        for (int i = 1; i <= 5; ++i) n += comp<Image>("/Stars/S" + std::to_string(i))->enabled();
        return n;
    }
};

TEST_F(MainMenu, FourOrMoreStarsLeadToTheStoreFewerToFeedback) {
    start("MainMenu");
    frames(1);
    struct Case {
        int number, lit;
        bool rate;
    } cases[] = {{5, 5, true}, {4, 4, true}, {3, 3, false}, {1, 1, false}, {0, 0, false}, {-2, 0, false},
                 {8, 5, true}};  // more stars than the dialog has lights them all
    // One menu takes all the cases in turn with no reset between them, so each call must also undo
    // the last: going from 5 to 4 has to switch S5 off, and 8 after -2 has to light all five again
    // and swap Comment back to Rate.
    for (const Case& c : cases) {
        menu()->StarsSelection(c.number);
        EXPECT_EQ(litStars(), c.lit) << c.number;
        EXPECT_EQ(active("/Rate"), c.rate) << c.number;
        EXPECT_EQ(active("/Comment"), !c.rate) << c.number;
        // The first `lit` stars, not any `lit` of them.
        for (int i = 1; i <= c.lit; ++i) EXPECT_TRUE(comp<Image>("/Stars/S" + std::to_string(i))->enabled());
    }
}

TEST_F(MainMenu, StartStateFollowsTheStore) {
    // Empty store: the hint shows over a hidden play button, music is on.
    start("MainMenu");
    frames(1);
    EXPECT_TRUE(active("/OnBoard"));
    EXPECT_FALSE(active("/Play"));
    // MusicOff is the object on view while music is on, and MusicOn the one while it is off.
    EXPECT_TRUE(active("/MusicOff"));
    EXPECT_FALSE(active("/MusicOn"));
    EXPECT_FALSE(active("/Exit"));
    EXPECT_EQ(store().GetInt(keys::GoToTutorial), 1);
    EXPECT_TRUE(comp<AudioSource>("/Menu")->enabled());

    // Hint dismissed and music off: a silent menu with the play button.
    startWith("MainMenu", [](StoredSettings& s) {
        s.SetInt(keys::OnBoardM, 1);
        // A stored 1 means music off; with no value stored, it is on.
        s.SetInt(keys::Music, 1);
    });
    frames(1);
    EXPECT_FALSE(active("/OnBoard"));
    EXPECT_TRUE(active("/Play"));
    EXPECT_FALSE(active("/MusicOff"));
    EXPECT_TRUE(active("/MusicOn"));
    EXPECT_FALSE(comp<AudioSource>("/Menu")->enabled());
    // HasKey, not GetInt, because the key must be absent rather than 0: with the hint dismissed,
    // the menu's start does not write it.
    EXPECT_FALSE(store().HasKey(keys::GoToTutorial));
}

TEST_F(MainMenu, OnlyTheVeryFirstPlayGoesToTheTutorial) {
    start("MainMenu");
    frames(1);
    menu()->PlayLevel();
    // Both flags are stored during the call itself, while the scene change is seen only after the
    // next frame.
    EXPECT_EQ(store().GetInt(keys::PlayTutorial), 1);
    EXPECT_EQ(store().GetInt(keys::GoToTutorial), 0);
    frames(1);
    EXPECT_EQ(rt->activeScene(), "Loading");
    // The same runtime keeps its store, so the second PlayLevel finds PlayTutorial at 1 and takes
    // the other route.
    rt->loadSceneNow("MainMenu");
    frames(1);
    menu()->PlayLevel();
    frames(1);
    EXPECT_EQ(rt->activeScene(), "InAppPurchase");
}

TEST_F(MainMenu, ResetLeavesOnlyTheSixZeroKeys) {
    startWith("MainMenu", [](StoredSettings& s) {
        s.SetInt(keys::TotalScore, 900);
        s.SetInt(keys::PrivacyPolicy, 1);
        s.SetInt(keys::SavedQuest, 7);
        // Already 0, yet it must still go: Reset removes keys outside its six whatever they hold.
        s.SetInt(keys::FirstTime, 0);
        s.SetInt("MSR", 1);
    });
    frames(1);
    menu()->Reset();
    std::vector<std::string> want = {"Adam", "Eva", "Quest", "SavedQuest", "TotalScore", "Tutorial"};
    // Compared before another frame runs, since a menu starting without a dismissed hint stores
    // GoToTutorial, which would be a seventh key. The comparison also depends on order.
    EXPECT_EQ(store().keys(), want);
    for (const std::string& k : want) EXPECT_EQ(store().GetInt(k), 0) << k;
    frames(1);
    EXPECT_EQ(rt->activeScene(), "MainMenu");
    EXPECT_TRUE(active("/OnBoard")) << "the wipe brings the first-visit hint back at once";
}

}  // namespace
}  // namespace scope::test
