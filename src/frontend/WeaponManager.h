#pragma once
// The armoury: one sniper rifle shown at a time from a table of six, with its name, three
// stat bars and its price. Locked rifles can be bought with coins or unlocked by a rewarded
// video; an unlocked one can be chosen, which opens the mode-selection panel (story mode
// through "Loading", level mode to the level select). The chosen rifle and mode go to the
// next scenes through "SelectedWeapon", "StoryMode" and "LevelMode".
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kit/WeaponController.h"
#include "platform/Runtime.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/stored_keys.h"

namespace scope {

class WeaponManager : public Behaviour {
    SCOPE_COMPONENT(WeaponManager, Behaviour)
public:
    // One rifle of the table.
    struct Weapon {
        std::string name;      // display name
        int firerate = 0;
        int range = 0;
        int MagazineSize = 0;
        int damage = 0;         // per shot, before the body part's multiplier
        // The rifle the level hands the player for this card. When set, the card's stats are
        // read from it at start (rounds per minute, metres, rounds, damage), so the armoury can
        // never promise what the level does not deliver.
        Ref<WeaponController> rifle;
        Ref<GameObject> Model;  // the 3D model shown in the armoury
        int price = 0;          // coins
        SpriteRef nameSprite;   // name artwork
        bool Unlocked = false;  // refreshed from the rifle's stored key
        static void describeRecord(RecordBuilder<Weapon>& r);
    };

    // The stored key of the rifle at the same position of `weapons`.
    static constexpr std::array<std::string_view, 6> WeaponKeys = keys::WeaponKeys;

    Ref<AudioSource> music;              // source for button clicks
    std::vector<Weapon> weapons;         // the rifle table, in WeaponKeys order
    Ref<GameObject> FireRateImg;         // stat bars: image fill, label on the first child
    Ref<GameObject> RangeImg;
    Ref<GameObject> MagazineImg;
    Ref<GameObject> DamageImg;
    Ref<Text> NameTxt;
    Ref<Button> playBtn;
    Ref<GameObject> unlockBtn;           // unlock by rewarded video
    Ref<Button> buyBtn;
    Ref<GameObject> BuyfailedPanel;      // not enough coins (also offers the video)
    Ref<GameObject> lockPanel;
    Ref<Text> scoreText;
    Ref<Text> priceTxt;
    Ref<GameObject> priceIcon;  // the coin beside the price, hidden once the rifle is owned
    Ref<Image> nameImage;
    Ref<GameObject> VideoNotAvailablePanel;
    AudioClipRef ClickSound;
    int count = 0;                       // position of the rifle shown
    std::vector<Vec3> normalScales;      // model scale when not highlighted
    std::vector<Vec3> bigScales;         // model scale when highlighted
    Ref<GameObject> onBoardin;           // armoury hint
    Ref<GameObject> statpanel;           // hidden while the hint shows
    std::vector<Ref<GameObject>> SelectedGun;  // selection marker per rifle
    Ref<GameObject> ModeSelectionPNL;
    Ref<GameObject> MainPNL;
    Ref<GameObject> rewardPanel;         // new-rifle panel
    std::vector<SpriteRef> wapoonReward; // its artwork per rifle
    Ref<Image> rewardWeaponl;            // the image in rewardPanel
    bool FirstTime = false;              // a lock refresh finding the rifle unlocked opens rewardPanel
    Ref<GameObject> completed;           // story finished marker
    std::vector<Ref<GameObject>> Guns;   // display models ChooseWeapon turns to a fixed pose
    Ref<GameObject> StoryModebtn;        // carries the attention animation
    std::string VexmoorURL;              // sibling games' store pages (build configuration)
    std::string StornhelmURL;

    static void describe(TypeBuilder<WeaponManager>& t);

    void Start() override;
    void Update() override;

    void NextWeapon();
    void PreviousWeapon();
    void ChooseWeapon(int id);
    void HighlightWeapon(int id);
    void BuyWeapon();
    void unlockWeaponByWatchingAdd();
    void CancelPanel(GameObject* panel);
    void OkFalsi(GameObject* panel);
    void Buy(GameObject* panel);
    void play();
    void StoryMode();
    void LevelMode();
    void ofModeSelection();
    void back();
    void onboardInap();
    void Vexmoor();
    void Stornhelm();

    void updateLockStatus();
    // Copies each card's stats from its level rifle, where the card names one.
    void takeStatsFromRifles();
    void UpdateStats();
    void showPrice();
    void RefreshScore();
    void HideAllModels();
    void ShowAllModels();
    void PlayButtonClickSound();

    // A stat bar's label: the value, "/", and the table's largest value of that stat.
    static std::string statLabel(int value, int maximum) {
        return std::to_string(value) + "/" + std::to_string(maximum);
    }

    // The fixed pose of display model `id` (Euler degrees, x, y, z), for ids 0 to 5.
    static Vec3 displayPose(int id);

private:
    Weapon* shown();
    bool validRifle(int id, const char* op);
    bool unlockShown();
    void showUnlockedButtons(bool withRewardPanel);
    void showLockedButtons();
    void applyButtonState(bool withRewardPanel);
    void markShown();  // underlines the tab of the rifle on show
    void showRewardPanel();
    void setStatBar(const Ref<GameObject>& bar, int value, int maximum);
    void setModelActive(int i, bool on);
};

}  // namespace scope
