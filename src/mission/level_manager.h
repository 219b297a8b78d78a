#pragma once
// Mission control: the in-level controller on the scene object "GameManager" of the level
// scene. It reads the chosen mode and mission from the stored settings, sets the mission up
// (objectives from the catalogue, the vantage point, the mission's zone group of NPCs), runs
// the statement popup, the briefing, the cutscenes and the tutorial, counts kills and escapes
// against the objectives, runs the countdown, decides success or failure, pays coins, drives
// the in-level menus and moves on by loading the next scene.
//
// Its companions sit on the same scene object and are looked up there, never created:
// LevelMission (the catalogue), SoundContainer, Tutorials, GuiFunctions, CLProgress,
// FailAndKill, SoundAndSensitivityManager and an AudioSource for interface sounds.
//
// Other behaviours reach the live controller through `inst`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mission/SharedArrayCodec.h"
#include "mission/TargetPanelTab.h"
#include "platform/Runtime.h"
#include "platform/media/AudioSource.h"
#include "platform/media/TimelinePlayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/StoredValues.h"

namespace scope {

class InputState;
class PlayerController;
class LevelMission;

class LevelManager : public Behaviour {
    SCOPE_COMPONENT(LevelManager, Behaviour)
public:
    using Names = std::shared_ptr<std::vector<std::string>>;
    using Counts = std::shared_ptr<std::vector<std::int32_t>>;
    // Why a mission fails. The first cause given stands; a failure without one (a level
    // trigger calling GameOver) reads as Compromised.
    enum class FailCause { None, TargetEscaped, WrongTarget, OutOfTime, OutOfAmmo, PlayerKilled, Compromised };

    // Level-mode missions that have a briefing panel, a starting view and a success step.
    static constexpr int kLevelCount = stored::kLevelCount;
    // Story levels with a row in the story table.
    static constexpr int kStoryLevelCount = stored::kChapterCount;
    // The mission whose time-out runs the level's own ending instead of a failure.
    static constexpr int kTrapQuest = 6;

    // ---- fields, in declared order ----
    std::int32_t levelID = 0;
    std::int32_t tempLevelID = 0;  // nothing reads it
    Ref<GameObject> player;        // root of the player rig, placed at the vantage point
    bool startLevel = true;        // arms the per-frame "every count is zero" check
    std::int32_t counter = 0;      // scratch count of that check; 0 between frames
    Counts Amount = std::make_shared<std::vector<std::int32_t>>(12, 0);  // kills left per objective

private:
    Names target = std::make_shared<std::vector<std::string>>(9);  // target names, parallel to Amount

public:
    Ref<GameObject> TargetPanel;  // children named like the objectives' targets
    std::vector<Ref<GameObject>> targetPanelPositions;  // slots, filled in order
    std::vector<Ref<GameObject>> zoneEnemies;           // entry k: NPCs of mission k
    std::vector<Ref<GameObject>> playerPositions;       // vantage points; entry 5 also the tutorial's

private:
    std::int32_t panelPlace = 0;

public:
    Ref<GameObject> cfpp;  // touch-control panel
    std::vector<Ref<GameObject>> animals;  // nothing reads it

private:
    bool restriction = false;
    bool levelFail = false;

public:
    bool tutorial = false;  // the scene has a tutorial panel; also keeps the MRec off the statement
    Ref<GameObject> cutsceneCam;  // nothing reads it
    Ref<GameObject> mainCam;      // the object tagged "MainCamera" at level start
    Ref<GameObject> map;
    Ref<GameObject> targetPanel;  // nothing reads it (not TargetPanel)
    Ref<GameObject> mainCanvas;   // HUD canvas; its Canvas goes on and off with the HUD
    std::int32_t questId = 0;
    Ref<Canvas> canvas;  // nothing reads it
    Ref<Image> panel;    // target panel with the clips "openTargetPanel" / "closeTargetPanel"
    Ref<Image> pausePopUp;
    Ref<Image> SettingsPopUp;
    Ref<Image> InfoPopUp;  // statement popup
    Ref<Image> successPopUp;
    Ref<Image> rateUsPopUp;
    Ref<Image> failPopUp;
    Ref<GameObject> fpsPlayer;  // carries the input state and the player controller
    Ref<GameObject> ScorePanel;
    Ref<GameObject> questInfoPanel;
    Ref<Image> failWithSkipPopUp;

private:
    TargetPanelTab targetTab;
    bool paused = false;
    bool ChangeSettings = false;
    bool infoPause = false;
    Ref<Component> ammoText;  // nothing reads it
    AudioClipRef buttonSound;
    Ref<GameObject> Score;

public:
    float delayForPopUps = 1.0f;  // nothing reads it
    // Failures since the last fail-with-skip popup, for as long as the process runs.
    static inline std::int32_t SkipCounter = 0;
    float timeLeft = 200.0f;  // seconds of game time

private:
    bool allowTimer = true;
    // The mission is won: from the last kill on, the clock stops and no failure can follow
    // (a time-out or a death under the success popup would throw the win away).
    bool won_ = false;
    void missionWon();
    // What moving on stores, without leaving: the next mission unlocked and chosen, or the
    // next chapter (after the last, the story armed again from its opening).
    void advanceQuest();
    void advanceStory();

public:
    Ref<Text> timerLabel;  // nothing reads it
    Ref<Text> timerLabel1;
    static inline std::int32_t cutScene = 0;  // nothing reads it
    std::vector<Ref<GameObject>> cutSceneElements;
    Ref<GameObject> healthShadow;
    Ref<GameObject> healthtext;
    Ref<GameObject> crosshair;
    Ref<GameObject> AmmoPanel;
    Ref<GameObject> music;

private:
    float sec = 1.0f;  // nothing reads it

public:
    bool IsCutSceneRunning = false;
    Ref<GameObject> SuccessImg;
    std::vector<Ref<GameObject>> TutPNL;
    Ref<GameObject> secCamera;  // briefing camera
    bool yes = false;  // briefing confirmed: the next set-up places the player and wakes the NPCs
    bool no = true;    // set-ups open the statement popup until the briefing is confirmed
    std::vector<Ref<GameObject>> InstructorPanel;
    Ref<GameObject> afterOKPanel;
    bool Tutorial_Yes = false;
    Ref<Image> FadeImage;
    Ref<GameObject> Cars;
    std::vector<Ref<GameObject>> arrow;
    // The briefing's marker over each quest's target area, one per quest number; only the
    // quest played shows its own.
    std::vector<Ref<GameObject>> briefingMarkers;
    Ref<GameObject> FPSWeapon;
    Ref<GameObject> StartCutScene;
    Ref<GameObject> FPSmain;
    Ref<GameObject> FpsCamra;
    Ref<GameObject> FpsPlayer;
    Ref<GameObject> UICanvas;
    Ref<GameObject> NPCObject;
    std::int32_t QuestID = 0;
    Ref<TimelinePlayer> playableDirector;
    std::vector<Ref<GameObject>> cameraPosition;
    Ref<GameObject> civilians;
    std::int32_t storylevel = 0;
    std::vector<Ref<GameObject>> StoryQuest;
    Ref<Text> Storyinfo;
    std::vector<std::string> storyText;
    std::vector<Ref<GameObject>> StoryPlayerPos;
    // The sun of each story chapter, by chapter: one of the zone groups' suns, or none for the
    // city's own daylight. The groups' other suns stay off while a chapter plays.
    std::vector<Ref<GameObject>> storySkies;
    Ref<GameObject> Enemy;
    Ref<GameObject> lvl1Car;
    std::int32_t killcounter = 0;  // story-mode kills since the story level started
    static inline Ref<LevelManager> inst;  // the live controller
    std::vector<Ref<GameObject>> StoryModeCutScene;
    Ref<AudioSource> MainMusic;
    Ref<GameObject> Next;               // nothing reads it
    Ref<GameObject> StoryModeCivilian;  // nothing reads it
    Ref<Image> black;
    Ref<Text> InfoText;
    Ref<GameObject> training;
    std::int32_t StoryLevelID = 0;
    Ref<GameObject> secBadBoy;
    bool Guitrue = false;
    Ref<GameObject> Q5PoliceScene;

private:
    std::vector<Ref<Image>> stars;
    Ref<GameObject> rateBtn;
    Ref<GameObject> commentBtn;
    FailCause failCause_ = FailCause::None;
    std::int32_t coinsAtStart_ = 0;  // the coin balance when the level started
    std::int32_t killsPaid_ = 0;     // kills paid 100 coins each
    std::int32_t missionReward_ = 0; // coins the mission itself paid (story success)

public:
    std::string mailto;
    std::string subject;
    std::string body;
    // What the outcome popups tell the player: why the mission failed (a label on each
    // failure popup) and what the coins of a success were for.
    std::vector<Ref<GameObject>> failReasonLabels;
    Ref<GameObject> rewardLabel;

    // Why a mission fails (see FailCause).
    void failBecause(FailCause cause);
    FailCause failCause() const { return failCause_; }
    static std::string failReason(FailCause cause);
    // The success popup's account: kills paid, mission reward, bounties and finds, total.
    std::string rewardBreakdown() const;

    static void describe(TypeBuilder<LevelManager>& t);

    // ---- moments ----
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // ---- mission set-up ----
    void setLevelID(int levelID);
    int getLevelID() const { return levelID; }
    void disableEnemies();
    void resetEnemies(int questId);

    // ---- level start and cutscenes ----
    void QuestInfoPopup();
    void showLevelInfo(std::string mission);
    void AfterStartok();
    void StartOk();
    void setStoryQuest();
    void skipCutScene01();
    void skipCutScene02();
    void skipCutScene03();
    void TutorialOn();
    void Tut();
    void showGUI();
    void hideGUI();

    // ---- target tracking and outcome ----
    void targetKilled(std::string targetName);
    void escapedTarget(std::string targetName);
    void outOfAmmo();
    void GameOver();
    void DoSpecialAtttack(int i);
    void successPopup();
    void OnSuccess();
    void OnFailed();
    void questProgression();
    void openNextLevel();
    void startNext();

    // ---- in-level menus ----
    void PauseMenu();
    void Resume();
    void OnPause();
    void Settings();
    void SettingsOk();
    void OnChangeSettings();
    void InfoPanel();
    void OpenInfoPanel();
    void close(GameObject* panel);
    void openCloseTargetPanel();
    void panelAnimOnStart();
    void Home();
    void Restart();
    void nextLevel();
    void skipLevel();
    void RateUs();
    void RateUsForFail();
    void StarsSelection(int number);
    void RateFun();
    void CommentFun();
    void SendEmail();
    void showNative();
    void hidebaner();
    void nativeBanner();

    // ---- timer and fire controls ----
    void Fire();
    void Fire_on();
    void zoom();
    void zoomIn();
    void zoomOut();
    void Reload();
    void ScopeOff();
    // Bindable starts of the two time routines (no code starts them).
    void startStopTime();
    void startTimingOne();

    // Read-only views for the HUD and tests.
    const std::vector<std::string>& targets() const { return *target; }
    bool restricted() const { return restriction; }
    bool failed() const { return levelFail; }
    bool won() const { return won_; }
    // The pause menu, the settings or the info card is open over the level.
    bool menuOpen() const { return paused || ChangeSettings || infoPause; }
    // A chapter's target of this kind (its scene name) is down: the TARGETS panel counts it.
    void storyTargetDown(const std::string& kind);

private:
    friend struct MissionTestAccess;

    // Opens or closes the settings popup; the HUD goes with it unless the pause menu is open.
    void toggleSettingsPopUp();

    // Story table rows (story levels 0 to 4).
    struct StoryRow {
        Vec3 lookRotation;       // Euler degrees, the look controller's base at level start
        int openingCutscene;     // StoryModeCutScene index, -1 none
        double openingHold;      // seconds the opening cutscene stays
        bool openingHidesCivilians;
        int vantagePoint;        // StoryPlayerPos index
        int requiredKills;
        int closingCutscene;     // StoryModeCutScene index
        double closingHold;      // seconds before the success popup
    };
    static const StoryRow* storyRow(int storyLevel);
    // The success arrow of each quest number, -1 none.
    static int successArrow(int quest);
    // The marker arrow that stands over each quest's target area, -1 none; and showing it
    // and the quest's briefing marker alone (every one hidden for -1).
    static int missionArrow(int quest);
    void showMissionArrow(int quest);

    // ---- set-up ----
    void hideHudBehindStatement();
    void setLevelProperties(int questId);
    void showTargets();
    // Shows the panel entry of each kind named, in order, with its count.
    void listTargets(const std::vector<std::string>& names, const std::vector<std::int32_t>& counts);
    void showStoryTargets(GameObject* chapter);
    // The chapter's kinds and how many of each are left, as the panel lists them.
    std::vector<std::string> storyKinds_;
    std::vector<std::int32_t> storyLeft_;
    void separateChildEnemies(GameObject* enemies);
    void activatingEnemies(int quest);
    void lightWithMissionSky(int quest);
    // The briefing shows the mission's people standing at their start points: the zone group
    // is woken with every part of it held but the figures that draw its people, and let go
    // when play starts, so nobody moves and no clock of the group runs before then.
    void showZoneStill(int quest);
    void releaseZone();
    std::vector<Ref<Component>> heldForBriefing_;

    // ---- start ----
    void OnPlayableDirectorStopped(TimelinePlayer& director);
    void initialSettings();
    void playButtonSound();
    void StoryQuestSuccess();
    void successed();

    // ---- helpers ----
    static std::string Method1(int secs);
    void log(std::string_view line) const { runtime().log().Log(line); }
    // Entry i of a per-mission array, or nullptr (logged) when the scene supplies none.
    GameObject* entry(const std::vector<Ref<GameObject>>& list, int i, const char* field) const;
    LevelMission* mission() const;
    InputState* inputState() const;
    PlayerController* playerController() const;
    bool levelMode() const;
    bool storyMode() const;
    void showMRec();
    void hideMRec();
    void showInterstitial();
    void sendLevelEvent(const char* which);
    void setHud(bool on);
    // The zoom cleared by the success and closing-cutscene sequences (zoom-end state on).
    void clearZoomAfterShot();
    // The six scope flags as the tutorial's zoom buttons and ScopeOff write them.
    void setScopeFlags(bool on);
    void applySpecialAttack();

    // ---- routines ----
    Routine waitforstartCutscene();
    Routine waitForCutScene(float delay);
    Routine waittoon();
    Routine Fading();
    Routine FadingOut();
    Routine FireOn();
    Routine Personoff();
    Routine waittoOnCutscene();
    Routine waitforCutscene();
    Routine WaitForCong();
    Routine stopTime();
    Routine TimingOne();
    Routine missionSuccess();
    Routine missionFailed();

};

}  // namespace scope
