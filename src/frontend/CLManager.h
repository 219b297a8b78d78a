#pragma once
// The level select of level mode: one button per level, locked or unlocked from the saved
// progress ("SavedQuest", the highest unlocked level), the level to play next ("Quest")
// highlighted. A chosen level is written under `levelKey` and started through "Loading".
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class CLManager : public Behaviour {
    SCOPE_COMPONENT(CLManager, Behaviour)
public:
    static constexpr double kPressDelaySeconds = 0.7;  // game seconds between a press and its effect

    int level = 1;                       // highest unlocked level, from "SavedQuest" at start
    std::string levelKey = "Quest";      // key the chosen level is written under
    std::vector<SpriteRef> levelIcons;   // icon of each unlocked level
    Ref<GameObject> container;           // child i = button of level i; its last child is no level
    SpriteRef lockImage;                 // image of a locked level
    AudioClipRef buttonSound;            // played on every level press
    Ref<GameObject> music;               // carries the source buttonSound plays on

    static void describe(TypeBuilder<CLManager>& t);

    void Start() override;

    void setLevel(int selectedLevel);
    void watchVideo();
    void onboardCr();
    void back();

    int currentLevel() const { return currentlevel; }

private:
    Routine levelsetting(int selectedLevel);
    int currentlevel = 0;  // "Quest" at start
};

}  // namespace scope
