/*
 * Forwards game moments to two services that are looked up from the Runtime on every call, so
 * nothing is cached here and no call depends on an earlier one. Plain counts go through both(),
 * which uses one event name and one parameter name for the two services; events whose names differ
 * between them make the two calls themselves. Only levelEvent reads stored settings, and it writes
 * none.
 */
#include "ads/AnalyticsEvents.h"

#include <string>

#include "platform/devices/ServicesSystem.h"
#include "platform/Runtime.h"
#include "state/stored_keys.h"

namespace scope {

// The parameter name is copied into a std::string for each service, so the caller's view only has
// to stay valid during this call.
void AnalyticsEvents::both(Runtime& rt, std::string_view name, std::string_view param, std::int32_t value) {
    ServicesSystem& s = services(rt);
    s.second().customData(name, {{std::string(param), value}});
    s.analytics().logEvent(name, {{std::string(param), value}});
}

void AnalyticsEvents::levelEvent(Runtime& rt, std::string_view param, std::int32_t questID,
                                 std::int32_t storyLevelID) {
    // The mode is read at the moment of sending: level mode wins when both flags are set.
    const StoredSettings& st = rt.settings();
    // With LevelMode 1, questID 3 and storyLevelID 7, levelStarted sends "Level_Mode"
    // {"Start_Level_No": 3}; the 7 is dropped.
    if (st.GetInt(keys::LevelMode) == 1)
        both(rt, "Level_Mode", param, questID);
    else if (st.GetInt(keys::StoryMode) == 1)
        both(rt, "Story_Mode", param, storyLevelID);
}

// both() does not fit here: "Skip_Level_No" is the parameter name for the second service but the
// event name for analytics.
void AnalyticsEvents::levelSkipped(Runtime& rt, std::int32_t savedQuest) {
    ServicesSystem& s = services(rt);
    s.second().customData("Level_Mode", {{"Skip_Level_No", savedQuest}});
    s.analytics().logEvent("Skip_Level_No", {{"Level_Skip", savedQuest}});
}

void AnalyticsEvents::playGame(Runtime& rt) { services(rt).analytics().logEvent("Play_Game"); }
void AnalyticsEvents::gameReset(Runtime& rt) { services(rt).analytics().logEvent("Game_Reset"); }
void AnalyticsEvents::gameExit(Runtime& rt) { services(rt).analytics().logEvent("Game_Exit"); }
void AnalyticsEvents::rateUs(Runtime& rt) { services(rt).analytics().logEvent("Rate_Us"); }

void AnalyticsEvents::buttonPressed(Runtime& rt, std::string_view buttonName) {
    services(rt).second().customData("Button_Pressed", {{"buttonName", std::string(buttonName)}});
}

// The mode string serves as the event name for both services and also as the parameter value for
// the second.
void AnalyticsEvents::modeChosen(Runtime& rt, std::string_view mode) {
    ServicesSystem& s = services(rt);
    s.second().customData(mode, {{"Mode_Name", std::string(mode)}});
    s.analytics().logEvent(mode);
}

void AnalyticsEvents::levelModeChosen(Runtime& rt) { modeChosen(rt, "Level_Mode"); }
void AnalyticsEvents::storyModeChosen(Runtime& rt) { modeChosen(rt, "Story_Mode"); }

// Sent without both() because the parameter names differ: "WeaponNumber" for the second service,
// "PlayerSelection" for analytics.
void AnalyticsEvents::weaponSelected(Runtime& rt, std::int32_t count) {
    ServicesSystem& s = services(rt);
    s.second().customData("Weapon_Selected", {{"WeaponNumber", count}});
    s.analytics().logEvent("Weapon_Selected", {{"PlayerSelection", count}});
}

}  // namespace scope
