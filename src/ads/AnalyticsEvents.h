#pragma once
// Every analytics event the game sends, one function per moment, so behaviours never spell
// an event or parameter name themselves. Where both services get an event, the second
// analytics service (custom data) is called first and the analytics service right after, in
// the same frame. Sending never fails towards the game and nothing reads a result.
#include <cstdint>
#include <string_view>

namespace scope {

class Runtime;

class AnalyticsEvents {
public:
    // Parameter names of the level events.
    static constexpr std::string_view kStartLevel = "Start_Level_No";
    static constexpr std::string_view kSuccessLevel = "Success_Level_No";
    static constexpr std::string_view kFailLevel = "Fail_Level_No";
    static constexpr std::string_view kRestartLevel = "Restart_Level_No";
    static constexpr std::string_view kHomeLevel = "Home_Level_No";

    // A level event named by the mode stored now: "Level_Mode" with questID when "LevelMode"
    // is 1, else "Story_Mode" with storyLevelID when "StoryMode" is 1, else nothing at all.
    // questID and storyLevelID are the one-based numbers shown to the player. Both services.
    static void levelEvent(Runtime& rt, std::string_view param, std::int32_t questID, std::int32_t storyLevelID);
    static void levelStarted(Runtime& rt, std::int32_t questID, std::int32_t storyLevelID) {
        levelEvent(rt, kStartLevel, questID, storyLevelID);
    }
    static void levelSucceeded(Runtime& rt, std::int32_t questID, std::int32_t storyLevelID) {
        levelEvent(rt, kSuccessLevel, questID, storyLevelID);
    }
    static void levelFailed(Runtime& rt, std::int32_t questID, std::int32_t storyLevelID) {
        levelEvent(rt, kFailLevel, questID, storyLevelID);
    }
    static void levelRestarted(Runtime& rt, std::int32_t questID, std::int32_t storyLevelID) {
        levelEvent(rt, kRestartLevel, questID, storyLevelID);
    }
    static void levelHome(Runtime& rt, std::int32_t questID, std::int32_t storyLevelID) {
        levelEvent(rt, kHomeLevel, questID, storyLevelID);
    }

    // A rewarded advert paid out a level skip; savedQuest is "SavedQuest" after the skip.
    // Second service "Level_Mode" {"Skip_Level_No"}, then "Skip_Level_No" {"Level_Skip"}.
    static void levelSkipped(Runtime& rt, std::int32_t savedQuest);

    // Main menu, analytics service only, no parameters: "Play_Game", "Game_Reset",
    // "Game_Exit", "Rate_Us".
    static void playGame(Runtime& rt);
    static void gameReset(Runtime& rt);
    static void gameExit(Runtime& rt);
    static void rateUs(Runtime& rt);
    // Second service only: "Button_Pressed" {"buttonName": buttonName}.
    static void buttonPressed(Runtime& rt, std::string_view buttonName);

    // Armoury. Mode chosen: second service "Level_Mode" {"Mode_Name": "Level_Mode"}, then
    // analytics "Level_Mode" without parameters (the same for "Story_Mode").
    static void levelModeChosen(Runtime& rt);
    static void storyModeChosen(Runtime& rt);
    // Rifle index `count`: second service "Weapon_Selected" {"WeaponNumber"}, then analytics
    // "Weapon_Selected" {"PlayerSelection"}.
    static void weaponSelected(Runtime& rt, std::int32_t count);

private:
    // The same name and integer parameter to both services, second service first.
    static void both(Runtime& rt, std::string_view name, std::string_view param, std::int32_t value);
    static void modeChosen(Runtime& rt, std::string_view mode);
};

}  // namespace scope
