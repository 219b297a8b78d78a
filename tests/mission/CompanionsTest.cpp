// The companions of the in-level controller: the legacy GUI controller's differences, the
// sound and sensitivity settings, the scope zoom, the mute toggle, the tutorial panel and the
// mission catalogue.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "kit/LookController.h"
#include "kit/WeaponController.h"
#include "mission/CameraSenstivityManager.h"
#include "mission/MultimediaSystem.h"
#include "mission/SoundAndSensitivityManager.h"
#include "mission/Tutorials.h"
#include "platform/media/AnimationClips.h"
#include "platform/ui/Slider.h"

namespace scope::test {
namespace {

using GuiFunctionsTest = MissionFixture;

// Three failures in a row must show Fail, FailSkip and Fail again. In story mode the choice
// depends on nothing but how many failures this controller has counted itself.
TEST_F(GuiFunctionsTest, FailuresAlternateInEitherModeWithItsOwnCounter) {
    startLevel(0, 1, 0);  // story mode: the in-level controller would never offer the skip here
    frames(1, kFrame);
    GuiFunctions& g = gui();
    const char* expected[] = {"/Popups/Fail", "/Popups/FailSkip", "/Popups/Fail"};
    for (const char* popup : expected) {
        // Both popups are put away before each failure, so the check can only pass on what this
        // OnFailed opened. Otherwise the third round would find Fail still open from the first.
        at("/Popups/Fail")->SetActive(false);
        at("/Popups/FailSkip")->SetActive(false);
        g.OnFailed();
        EXPECT_TRUE(active(popup)) << popup;
    }
    // The in-level controller's static counter is still 0 after three failures here, so failures
    // shown by one controller do not shift the other's alternation.
    EXPECT_EQ(LevelManager::SkipCounter, 0);
    EXPECT_TRUE(at("/Player/Rig")->GetComponent<InputState>()->stopRequest);
}

// Walks one level through the legacy controller's handlers in sequence. The steps build on each
// other: popups opened early are still open when later checks look at them.
TEST_F(GuiFunctionsTest, PlainerHandlers) {
    startLevel(1, 0, 0);
    // The second frame opens the in-level controller's statement popup, which sets the time scale
    // to 0. The scale therefore has to go back to 1 before showLevelInfo, or the check for no
    // freeze would read the other controller's 0.
    frames(2, kFrame);
    GuiFunctions& g = gui();
    // No time freeze, no MRec: only the popup and its text.
    rt->time().setTimeScale(1, "test");
    g.showLevelInfo("Read this.");
    EXPECT_EQ(textAt("/Popups/Info"), "Read this.");
    EXPECT_EQ(rt->time().timeScale(), 1.0f);
    // The info panel only opens.
    g.OpenInfoPanel();
    // A second call leaves the panel open, which shows that the handler is not a toggle.
    g.OpenInfoPanel();
    EXPECT_TRUE(active("/Popups/QuestInfo"));
    EXPECT_EQ(textAt("/Popups/QuestInfo"), "Take the courier down.");
    // close hides the panel it is given and nothing else.
    g.close(at("/Popups/Info"));
    EXPECT_FALSE(active("/Popups/Info"));
    EXPECT_TRUE(active("/Popups/QuestInfo"));
    // The HUD: the whole canvas object and the in-level controller's touch controls (the
    // statement popup put the crosshair away; it is back for the check).
    at("/HUD/Crosshair")->SetActive(true);
    g.hideGUI();
    EXPECT_FALSE(active("/HUD"));
    EXPECT_FALSE(active("/HUD/Controls"));
    // activeSelf reads the crosshair's own switch, because its parent, the HUD, is off at this
    // point. The switch is still on, so hideGUI reaches the crosshair only through the canvas.
    EXPECT_TRUE(at("/HUD/Crosshair")->activeSelf());
    g.showGUI();
    EXPECT_TRUE(active("/HUD/Controls"));
    // Its pause request is answered by the in-level controller's OnPause, not its own.
    g.Pause();
    // Pause only makes a request. It takes a frame before the popup opens and the time scale drops
    // to 0, whereas OnPause below opens its popup within the call.
    frames(1, kFrame);
    EXPECT_TRUE(active("/Popups/Pause"));
    EXPECT_FALSE(active("/Popups/LegacyPause"));
    EXPECT_EQ(rt->time().timeScale(), 0.0f);
    g.OnPause();
    EXPECT_TRUE(active("/Popups/LegacyPause"));
    // Both controllers have paused by now, yet the log holds a single line, so only one of the two
    // writes it.
    EXPECT_EQ(countLogged("PAUSED"), 1);
    // Its success popup: no HUD change, a stop request.
    g.OnSuccess();
    EXPECT_TRUE(active("/Popups/Success"));
    EXPECT_TRUE(at("/Player/Rig")->GetComponent<InputState>()->stopRequest);
}

// The panel opens in the first frame, closes about 3 s later and accepts the tab about 3 s after
// that. The test steps just past each of these moments and reads the last clip played.
TEST_F(GuiFunctionsTest, TargetPanelTabWorksSixSecondsAfterTheStartOnlyThroughThisController) {
    extraObjects.push_back(object("Tab", json::array({image(), component("AnimationClips", {{"clips", {
        {{"name", "openTargetPanel"}}, {{"name", "closeTargetPanel"}}}}})})));
    // The in-level controller is given the same panel, so its own tab call at the end would show
    // up in the same clip record if it were accepted.
    managerFields["panel"] = "/Tab:Image";
    startLevel(0, 0, 0);
    // The legacy controller's panel has to be set before the first frame, since the opening clip
    // is already expected right after it.
    at("/GameManager")->GetComponent<GuiFunctions>()->panel = at("/Tab")->GetComponent<Image>();
    frames(1, kFrame);
    auto* clips = at("/Tab")->GetComponent<AnimationClips>();
    EXPECT_EQ(clips->lastPlayed(), "openTargetPanel");
    seconds(3.05);
    EXPECT_EQ(clips->lastPlayed(), "closeTargetPanel");
    // At about 3.05 s the panel has closed but the tab is not enabled yet. An accepted call would
    // have played openTargetPanel, so the unchanged last clip shows that it was ignored.
    gui().openCloseTargetPanel();  // not yet
    EXPECT_EQ(clips->lastPlayed(), "closeTargetPanel");
    // Brings the total to a little over 6.05 s, just past the moment the tab is enabled.
    seconds(3.0);
    EXPECT_TRUE(gui().tabEnabled());
    gui().openCloseTargetPanel();
    EXPECT_EQ(clips->lastPlayed(), "openTargetPanel");
    gui().openCloseTargetPanel();
    EXPECT_EQ(clips->lastPlayed(), "closeTargetPanel");
    // The in-level controller's own tab stays off: the level start ran the other routine.
    EXPECT_FALSE(MissionTestAccess::allowInteraction(manager()));
    // The panel is closed, so an accepted call would have played the opening clip. The closing
    // clip is still the last one, which shows that the call did nothing.
    manager().openCloseTargetPanel();
    EXPECT_EQ(clips->lastPlayed(), "closeTargetPanel");
}

// One scene with a camera, two rifles, a sound source and three sliders. Each slider's
// onValueChanged calls a method of a component on Settings, which passes the value on to the
// camera, the sound source or the rifles. The starting values matter: sensitivity already sits at
// its default of 3, while volume starts at 0.2 on the slider and 0.4 on the source, away from its
// default of 1.
class SettingsTest : public RuntimeFixture {
protected:
    // The zoom slider's value is pasted into the JSON as text, so it must be a valid JSON number,
    // and it belongs within the slider's range of 3 to 30.
    void startSettings(const std::string& zoomSliderValue = "30") {
        buildList({"S"});
        scene("S", R"({"objects": [
          {"name": "Camera", "components": [{"type": "LookController"}]},
          {"name": "Rifle", "components": [{"type": "WeaponController", "fields": {"zoomFieldOfView": 20}}],
           "children": [{"name": "Spare", "active": false, "components": [{"type": "WeaponController"}]}]},
          {"name": "Sound", "components": [{"type": "AudioSource", "fields": {"volume": 0.4}}]},
          {"name": "Sens", "components": [{"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 3,
             "onValueChanged": [{"target": "/Settings:SoundAndSensitivityManager", "op": "ChangeMouseSensitivity"}]}}]},
          {"name": "Vol", "components": [{"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 0.2,
             "onValueChanged": [{"target": "/Settings:SoundAndSensitivityManager", "op": "ChangeVolume"}]}}]},
          {"name": "Zoom", "components": [{"type": "Slider", "fields": {"minValue": 3, "maxValue": 30, "value": )" +
                            zoomSliderValue + R"(,
             "onValueChanged": [{"target": "/Settings:CameraSenstivityManager", "op": "ChangeCameraZooming"}]}}]},
          {"name": "Settings", "components": [
            {"type": "SoundAndSensitivityManager", "fields": {"SensitivitySlider": "/Sens:Slider",
               "fpsCamera": "/Camera", "VolumeSlider": "/Vol:Slider", "audioSource": "/Sound:AudioSource"}},
            {"type": "CameraSenstivityManager", "fields": {"SensitivitySlider": "/Zoom:Slider", "Sniper": "/Rifle"}}]}
        ]})");
        // The settings are not read until the first frame, so a test can still write stored values
        // between this call and frames(1).
        start("S");
    }
    // Looks the component up on each call, so it follows the scene loaded last, and dereferences
    // the result, so startSettings must have run first.
    SoundAndSensitivityManager& sound() { return *at("/Settings")->GetComponent<SoundAndSensitivityManager>(); }
    LookController& look() { return *at("/Camera")->GetComponent<LookController>(); }
};

TEST_F(SettingsTest, EmptyStoreGetsTheDefaultsEvenWhenASliderAlreadyShowsThem) {
    startSettings();
    frames(1);
    StoredSettings& s = rt->settings();
    // Set records that the defaults have been written. The next test sets it beforehand to keep
    // its own stored values.
    EXPECT_EQ(s.GetInt(keys::Set), 1);
    EXPECT_EQ(s.GetFloat(keys::MouseSensitivity), 3.0f);
    EXPECT_EQ(s.GetFloat(keys::VolumeLevel), 1.0f);
    EXPECT_EQ(at("/Sens")->GetComponent<Slider>()->value, 3.0f);
    // Here the slider really moves, from 0.2 to 1, unlike the sensitivity slider, so the two
    // checks cover both the announced and the unannounced case.
    EXPECT_EQ(at("/Vol")->GetComponent<Slider>()->value, 1.0f);
    // The sensitivity slider already showed 3 (no change announced): the field follows anyway,
    // so confirming the settings stores what the slider shows, not the 1.5 of construction.
    EXPECT_EQ(sound().Sensitivity, 3.0f);
    EXPECT_EQ(sound().Volume, 1.0f);
    EXPECT_EQ(look().sensitivity, 3.0f);
    EXPECT_EQ(look().sensitivityAmount, 3.0f);
    EXPECT_EQ(at("/Sound")->GetComponent<AudioSource>()->volume, 1.0f);
    // Sliders change the live values only.
    at("/Sens")->GetComponent<Slider>()->SetValue(6);
    at("/Vol")->GetComponent<Slider>()->SetValue(0.3f);
    EXPECT_EQ(look().sensitivity, 6.0f);
    EXPECT_EQ(at("/Sound")->GetComponent<AudioSource>()->volume, 0.3f);
    // The slider went to 6 and the camera followed, but the store still holds 3: moving a slider
    // does not save it.
    EXPECT_EQ(s.GetFloat(keys::MouseSensitivity), 3.0f);
}

TEST_F(SettingsTest, StoredValuesWinOnceTheDefaultsAreWritten) {
    startSettings();
    rt->settings().SetInt(keys::Set, 1);
    // 7.5 and 0.6 differ from the defaults 3 and 1, from the slider values 3 and 0.2 and from the
    // source's 0.4, so a matching result can only have come from the store.
    rt->settings().SetFloat(keys::MouseSensitivity, 7.5f);
    rt->settings().SetFloat(keys::VolumeLevel, 0.6f);
    frames(1);
    EXPECT_EQ(look().sensitivity, 7.5f);
    EXPECT_EQ(sound().Sensitivity, 7.5f);
    EXPECT_EQ(sound().Volume, 0.6f);
    EXPECT_EQ(at("/Sound")->GetComponent<AudioSource>()->volume, 0.6f);
}

TEST_F(SettingsTest, ScopeZoomIsSevenAtEveryStart) {
    // From 30 the slider has to move to reach 7. At 7 it has nothing to announce, so the component
    // must set its own field and the rifles without relying on the slider's event.
    for (const char* slider : {"30", "7"}) {
        startSettings(slider);
        // A stored 20 must not survive the start: the zoom is written back as 7, unlike
        // sensitivity and volume, which keep their stored values once Set is 1.
        rt->settings().SetFloat(keys::CameraZooming, 20);
        frames(1);
        auto* zoom = at("/Settings")->GetComponent<CameraSenstivityManager>();
        EXPECT_EQ(rt->settings().GetFloat(keys::CameraZooming), 7.0f) << slider;
        EXPECT_EQ(rt->settings().GetInt(keys::Set), 1);
        EXPECT_EQ(zoom->CameraZoom, 7.0f) << slider;
        EXPECT_EQ(at("/Rifle")->GetComponent<WeaponController>()->zoomFieldOfView, 7.0f) << slider;
        // Every rifle of the set, the ones not carried too.
        EXPECT_EQ(at("/Rifle/Spare")->GetComponent<WeaponController>()->zoomFieldOfView, 7.0f) << slider;
        EXPECT_EQ(rt->log().lines().back(), "Camera =7");
        // The slider's choice is never stored.
        at("/Zoom")->GetComponent<Slider>()->SetValue(12);
        // 12 lies inside the slider's range, so it reaches the rifle unchanged through
        // ChangeCameraZooming.
        EXPECT_EQ(at("/Rifle")->GetComponent<WeaponController>()->zoomFieldOfView, 12.0f);
        EXPECT_EQ(rt->settings().GetFloat(keys::CameraZooming), 7.0f);
    }
}

TEST(MultimediaSystemTest, MuteToggleRestoresFullVolume) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": {"S": "scenes/S.json"}})");
    dir.write("scenes/S.json", R"({"objects": [
      {"name": "On", "active": false, "components": [{"type": "Button"}]},
      {"name": "Off", "components": [{"type": "Button"}]},
      {"name": "Mute", "components": [{"type": "MultimediaSystem", "fields": {"volumeOnBtn": "/On:Button", "volumeOffBtn": "/Off:Button"}}]}
    ]})");
    Runtime rt(Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>());
    rt.loadBuildList();
    rt.loadSceneNow("S");
    // Starting at half volume tells the two possible behaviours apart: restoring the earlier level
    // would give 0.5 after the second toggle, but the test expects 1.
    rt.audio().masterVolume = 0.5f;
    auto* mute = rt.FindPath("/Mute")->GetComponent<MultimediaSystem>();
    mute->playStopSound();
    EXPECT_EQ(rt.audio().masterVolume, 0.0f);
    // The On button shows while the sound is muted and the Off button while it plays, so each
    // toggle swaps the pair.
    EXPECT_TRUE(rt.FindPath("/On")->activeSelf());
    EXPECT_FALSE(rt.FindPath("/Off")->activeSelf());
    mute->playStopSound();
    EXPECT_EQ(rt.audio().masterVolume, 1.0f);
    EXPECT_FALSE(rt.FindPath("/On")->activeSelf());
    EXPECT_TRUE(rt.FindPath("/Off")->activeSelf());
    // Two toggles leave no "music" key in the store.
    EXPECT_FALSE(rt.settings().HasKey("music"));
}

// A level scene with a two-page tutorial panel.
class TutorialsTest : public ::testing::Test {
protected:
    // The scene files must be on disk before loadBuildList and loadSceneNow read them. The panel
    // and both pages start inactive, so whatever a test finds showing was switched on by
    // Tutorials.
    TutorialsTest() {
        dir.write("build.json", R"({"scenes": {"S": "scenes/S.json"}})");
        dir.write("scenes/S.json", R"({"objects": [
          {"name": "Panel", "active": false, "components": [{"type": "Image"}], "children": [
            {"name": "P0", "active": false}, {"name": "P1", "active": false}]},
          {"name": "GameManager", "components": [{"type": "Tutorials", "fields": {"tutorialPanel": "/Panel:Image"}}]}
        ]})");
        rt.loadBuildList();
        rt.loadSceneNow("S");
        t = rt.FindPath("/GameManager")->GetComponent<Tutorials>();
        panel = rt.FindPath("/Panel");
    }
    // Declared before the runtime, whose configuration takes its path. Members are destroyed in
    // reverse order, so the directory also outlives the runtime.
    TempDir dir;
    Runtime rt{Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>()};
    Tutorials* t = nullptr;
    GameObject* panel = nullptr;
};

// With two pages, the first call shows the panel and P0, the second swaps P0 for P1, and the third
// hides the panel.
TEST_F(TutorialsTest, PagesOneAtATimeThenHidesThePanelEveryTime) {
    t->tutorialOk();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(rt.FindPath("/Panel/P0")->activeSelf());
    // The tutorial is stored as seen when the first page opens, not when the last one is closed.
    EXPECT_EQ(rt.settings().GetInt(keys::Tutorial), 1);
    t->tutorialOk();
    EXPECT_FALSE(rt.FindPath("/Panel/P0")->activeSelf());
    EXPECT_TRUE(rt.FindPath("/Panel/P1")->activeSelf());
    // The third call closes the panel and the fourth finds it already closed. Progress stays at 2,
    // the number of pages, so extra calls neither run past the pages nor reopen the panel.
    for (int i = 0; i < 2; ++i) {
        t->tutorialOk();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(t->progress, 2);
    }
}

// The pause menu's help: each opening starts at the first page, however far the last one got.
TEST_F(TutorialsTest, OpenHelpStartsAtTheFirstPageEachTime) {
    for (int closes : {3, 1}) {  // read to the end and closed; then left on its second page
        t->openHelp();
        // For 3 this makes two calls: P0 gives way to P1, then the panel closes. For 1 it makes
        // none.
        for (int i = 1; i < closes; ++i) t->tutorialOk();
        t->openHelp();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_TRUE(rt.FindPath("/Panel/P0")->activeSelf());
        EXPECT_FALSE(rt.FindPath("/Panel/P1")->activeSelf());
        // Two steps from P0 must close the panel again, which shows that the page count was reset
        // as well as the page on view.
        t->tutorialOk();
        t->tutorialOk();
        EXPECT_FALSE(panel->activeSelf());
    }
}

TEST(LevelMissionTest, SelectionBuildsFreshArraysAndRefusesMissingEntries) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": {"S": "scenes/S.json"}})");
    dir.write("scenes/S.json", R"({"objects": [{"name": "GameManager", "components": [{"type": "LevelMission",
      "fields": {"levels": [
        {"statement": "One.", "restrictTarget": true, "objectives": [{"target": "A", "amount": 1}, {"target": "B", "amount": 2}]},
        {"statement": "Two.", "objectives": []}]}}]}]})");
    Runtime rt(Runtime::Config{dir.path(), 1}, std::make_unique<MemorySettings>());
    rt.loadBuildList();
    rt.loadSceneNow("S");
    auto* m = rt.FindPath("/GameManager")->GetComponent<LevelMission>();
    ASSERT_TRUE(m->setQuest(0));
    // Kept across the later selections to check that setQuest builds new arrays instead of
    // refilling the ones already handed out.
    auto firstCounts = m->getLevelTargetAmount();
    // Names and counts come back as two parallel arrays in catalogue order: index 0 is A with 1,
    // index 1 is B with 2.
    EXPECT_EQ(*m->getLevelTarget(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(*firstCounts, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(m->getRestrictionStatus());
    EXPECT_EQ(m->getStatement(), "One.");
    // The catalogue has two entries, so 2 is the first index past the end. A refused selection
    // returns false and leaves the previous mission in place.
    for (int bad : {2, 12, -1}) {
        EXPECT_FALSE(m->setQuest(bad)) << bad;
        EXPECT_EQ(m->getStatement(), "One.");
    }
    EXPECT_EQ(rt.log().lines().back(), "No further quests are added !");
    ASSERT_TRUE(m->setQuest(1));
    EXPECT_TRUE(m->getLevelTarget()->empty());
    // The second entry leaves out restrictTarget, so this must read false and not carry over the
    // first mission's true.
    EXPECT_FALSE(m->getRestrictionStatus());
    // Whoever took the first selection's arrays keeps them.
    EXPECT_EQ(*firstCounts, (std::vector<std::int32_t>{1, 2}));
    // A mission with a default entry: one objective with no target and no count.
    LevelMission::Levels fresh;
    // The scene's explicitly empty objectives list gave no targets above, so this default entry is
    // not added to a list that is given.
    EXPECT_EQ(fresh.objectives.size(), 1u);
    EXPECT_EQ(fresh.objectives[0].name, "Target Info");
}

}  // namespace
}  // namespace scope::test
