#pragma once
// Every key the game keeps in the stored settings. Keys are case-sensitive and are the
// game's own persisted format: never rename one.
//
// Flags come in two kinds: value flags (an integer compared with 1) and presence flags
// (tested with HasKey only, cleared by deleting the key; their value does not matter).
#include <array>
#include <string_view>

namespace scope::keys {

// ---- economy and rifles ----
inline constexpr std::string_view TotalScore = "TotalScore";  // int: the coin balance
// One key per rifle, in the armoury's order; non-zero = unlocked.
inline constexpr std::array<std::string_view, 6> WeaponKeys = {"Dragunov", "MSR", "UTR", "DKS", "BarrelSniper", "VSS"};
inline constexpr std::string_view SelectedWeapon = "SelectedWeapon";  // int 0..5: rifle carried into the level

// ---- modes and progress ----
inline constexpr std::string_view LevelMode = "LevelMode";          // int, 1 while level mode is chosen
inline constexpr std::string_view StoryMode = "StoryMode";          // int, 1 while story mode is chosen
inline constexpr std::string_view Quest = "Quest";                  // int: level-mode level to play, 0-based
inline constexpr std::string_view SavedQuest = "SavedQuest";        // int: highest unlocked level, 0-based
inline constexpr std::string_view StoryLevel = "storylevel";        // int 0..4: story chapter to play
inline constexpr std::string_view StartCutscene = "StartCutscene";  // presence: opening cutscene watched
inline constexpr std::string_view ModeCompleted = "ModeCompleted";  // int, 1 once the story is finished
inline constexpr std::string_view OnModeSelection = "OnModeSelection";  // int, 1 = armoury opens on modes
inline constexpr std::string_view PlayTutorial = "PlayTutorial";    // presence and int (1 = run the tutorial)

// ---- first-run and onboarding ----
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";  // int, 1 once consent is given
inline constexpr std::string_view FirstTime = "FirstTime";          // presence (written as 0): first bar ran
inline constexpr std::string_view OnBoardM = "OnBoardM";            // presence: main-menu hint dismissed
inline constexpr std::string_view OnBoardIn = "OnBoardIn";          // presence: armoury hint dismissed
inline constexpr std::string_view FirstTimeMode = "FirstTimeMode";  // presence: story button animated once
inline constexpr std::string_view Playone = "Playone";              // presence: armoury play used once
inline constexpr std::string_view Dailyshown = "Dailyshown";        // presence: daily screen opened once

// ---- daily reward and timed coins ----
inline constexpr std::string_view Days = "Days";  // int 0..6: claims in this seven-day cycle
// The next claim moment in local device time, always written as a set of six, in this order.
inline constexpr std::array<std::string_view, 6> DateKeys = {"year", "month", "day", "hour", "minute", "second"};
inline constexpr std::string_view Year = "year";
// int: seconds east of UTC in force at the moment the six keys describe, written after them.
// It tells apart the two moments of the autumn's repeated hour; profiles from before it was
// kept lack it and read the six keys as plain local time.
inline constexpr std::string_view UtcOffset = "utcoffset";
inline constexpr std::string_view FreeCoin = "FreeCoin";  // int 0..2: free-coin videos this period
inline constexpr std::string_view Gotit = "gotit";        // presence: free-coin offer used up

// ---- rewarded-advert hand-over ----
inline constexpr std::string_view Skiplvl = "skiplvl";    // presence: the next reward skips a level
inline constexpr std::string_view GetCoins = "GetCoins";  // int, 1 = the next reward pays coins

// ---- settings ----
inline constexpr std::string_view Music = "music";                        // presence: music off
inline constexpr std::string_view MouseSensitivity = "MouseSensitivity";  // float: look sensitivity
inline constexpr std::string_view VolumeLevel = "VolumeLevel";            // float 0..1: level volume
inline constexpr std::string_view Set = "Set";                            // int, 1 once defaults written
inline constexpr std::string_view CameraZooming = "CameraZooming";        // float: scope field of view

// ---- records nothing reads ----
inline constexpr std::string_view AdsCounter = "AdsCounter";
inline constexpr std::string_view GoToTutorial = "GoToTutorial";
inline constexpr std::string_view Tutorial = "Tutorial";
inline constexpr std::string_view Adam = "Adam";
inline constexpr std::string_view Eva = "Eva";
inline constexpr std::string_view Scene = "Scene";  // string
inline constexpr std::string_view OnBoardCr = "OnBoardCr";
inline constexpr std::string_view firstTime = "firstTime";  // lower-case f: not "FirstTime"
inline constexpr std::string_view WatchYes = "WatchYes";
inline constexpr std::string_view Weapon1 = "weapon1";
inline constexpr std::string_view Weapon2 = "weapon2";

}  // namespace scope::keys
