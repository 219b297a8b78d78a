/*
 * Drives the armoury screen. `count` is the position of the rifle being browsed, and the same
 * position indexes the weapon table, the stored keys, the tab markers and the reward art. Start
 * loads ownership from the stored settings into `Unlocked`, fills the stats and draws the first
 * view; the browsing methods move `count` and redraw from it. Buying and unlocking write the
 * stored key and then reload `Unlocked`, so the settings decide what is owned. play stores the
 * choice and opens the mode panel, whose modes each load a scene.
 */
#include "frontend/WeaponManager.h"

#include <algorithm>
#include <cmath>

#include "ads/AnalyticsEvents.h"
#include "ads/MaxSDKManager.h"
#include "kit/AttentionTween.h"
#include "frontend/SceneRefs.h"
#include "platform/media/Animator.h"
#include "state/StoredValues.h"

namespace scope {
SCOPE_REGISTER(WeaponManager);

using frontend::setActive;

void WeaponManager::Weapon::describeRecord(RecordBuilder<Weapon>& r) {
    r.field("name", &Weapon::name)
        .field("firerate", &Weapon::firerate)
        .field("range", &Weapon::range)
        .field("MagazineSize", &Weapon::MagazineSize)
        .field("damage", &Weapon::damage)
        .field("rifle", &Weapon::rifle)
        .field("Model", &Weapon::Model)
        .field("price", &Weapon::price)
        .field("nameSprite", &Weapon::nameSprite)
        .field("Unlocked", &Weapon::Unlocked);
}

void WeaponManager::describe(TypeBuilder<WeaponManager>& t) {
    t.field("music", &WeaponManager::music)
        .field("weapons", &WeaponManager::weapons)
        .field("FireRateImg", &WeaponManager::FireRateImg)
        .field("RangeImg", &WeaponManager::RangeImg)
        .field("MagazineImg", &WeaponManager::MagazineImg)
        .field("DamageImg", &WeaponManager::DamageImg)
        .field("NameTxt", &WeaponManager::NameTxt)
        .field("playBtn", &WeaponManager::playBtn)
        .field("unlockBtn", &WeaponManager::unlockBtn)
        .field("buyBtn", &WeaponManager::buyBtn)
        .field("BuyfailedPanel", &WeaponManager::BuyfailedPanel)
        .field("lockPanel", &WeaponManager::lockPanel)
        .field("scoreText", &WeaponManager::scoreText)
        .field("priceTxt", &WeaponManager::priceTxt)
        .field("priceIcon", &WeaponManager::priceIcon)
        .field("nameImage", &WeaponManager::nameImage)
        .field("VideoNotAvailablePanel", &WeaponManager::VideoNotAvailablePanel)
        .field("ClickSound", &WeaponManager::ClickSound)
        .field("count", &WeaponManager::count).atLeast(0)
        .field("normalScales", &WeaponManager::normalScales).atLeast(0)
        .field("bigScales", &WeaponManager::bigScales).atLeast(0)
        .field("onBoardin", &WeaponManager::onBoardin)
        .field("statpanel", &WeaponManager::statpanel)
        .field("SelectedGun", &WeaponManager::SelectedGun)
        .field("ModeSelectionPNL", &WeaponManager::ModeSelectionPNL)
        .field("MainPNL", &WeaponManager::MainPNL)
        .field("rewardPanel", &WeaponManager::rewardPanel)
        .field("wapoonReward", &WeaponManager::wapoonReward)
        .field("rewardWeaponl", &WeaponManager::rewardWeaponl)
        .field("FirstTime", &WeaponManager::FirstTime)
        .field("completed", &WeaponManager::completed)
        .field("Guns", &WeaponManager::Guns)
        .field("StoryModebtn", &WeaponManager::StoryModebtn)
        .field("VexmoorURL", &WeaponManager::VexmoorURL)
        .field("StornhelmURL", &WeaponManager::StornhelmURL);
    t.op("NextWeapon", &WeaponManager::NextWeapon)
        .op("PreviousWeapon", &WeaponManager::PreviousWeapon)
        .op("ChooseWeapon", &WeaponManager::ChooseWeapon)
        .op("HighlightWeapon", &WeaponManager::HighlightWeapon)
        .op("BuyWeapon", &WeaponManager::BuyWeapon)
        .op("unlockWeaponByWatchingAdd", &WeaponManager::unlockWeaponByWatchingAdd)
        .op("CancelPanel", &WeaponManager::CancelPanel)
        .op("OkFalsi", &WeaponManager::OkFalsi)
        .op("Buy", &WeaponManager::Buy)
        .op("play", &WeaponManager::play)
        .op("StoryMode", &WeaponManager::StoryMode)
        .op("LevelMode", &WeaponManager::LevelMode)
        .op("ofModeSelection", &WeaponManager::ofModeSelection)
        .op("back", &WeaponManager::back)
        .op("onboardInap", &WeaponManager::onboardInap)
        .op("Vexmoor", &WeaponManager::Vexmoor)
        .op("Stornhelm", &WeaponManager::Stornhelm);
}

// Euler angles by rifle position, which ChooseWeapon applies to the matching entry of Guns. The
// order of the rows has to follow the order of the rifles; a position outside 0 to 5 gets a
// default Vec3.
Vec3 WeaponManager::displayPose(int id) {
    static constexpr float kPoses[6][3] = {
        {0, -24.46f, 1.912f}, {-92.619f, 70.92f, 0}, {-86.98f, 255.4f, -90},
        {0, 157.6f, -1.293f}, {-180, -22.9f, 0},     {0, 158.2f, 0},
    };
    if (id < 0 || id >= 6) return {};
    return {kPoses[id][0], kPoses[id][1], kPoses[id][2]};
}

// ---- helpers ----------------------------------------------------------------------------------

WeaponManager::Weapon* WeaponManager::shown() {
    // Null when `count` lies outside the table, which covers an empty table too, so callers test
    // the result. The pointer leads into `weapons` and holds only while that vector is not
    // resized.
    if (count < 0 || static_cast<size_t>(count) >= weapons.size()) return nullptr;
    return &weapons[static_cast<size_t>(count)];
}

// Guards the methods that take a position from outside. `op` is the caller's name and serves only
// to make the log line traceable.
bool WeaponManager::validRifle(int id, const char* op) {
    if (id >= 0 && static_cast<size_t>(id) < weapons.size()) return true;
    runtime().log().Log(std::string("WeaponManager.") + op + ": no rifle at position " + std::to_string(id) +
                        " (the table has " + std::to_string(weapons.size()) + ")");
    return false;
}

void WeaponManager::setModelActive(int i, bool on) {
    if (const Weapon* w = frontend::entry(weapons, i)) setActive(w->Model, on);
}

void WeaponManager::PlayButtonClickSound() { frontend::playOneShot(music.get(), ClickSound, 1.0f); }

void WeaponManager::HideAllModels() {
    for (const Weapon& w : weapons) setActive(w.Model, false);
}

void WeaponManager::ShowAllModels() {
    // Every rifle hangs at the one display spot, so showing them all would draw six rifles
    // through one another: the rack shows again the one being browsed.
    HideAllModels();
    setModelActive(count, true);
}

void WeaponManager::RefreshScore() {
    frontend::setText(scoreText, std::to_string(stored::coins(runtime().settings())));
}

void WeaponManager::showRewardPanel() {
    // A position without reward art keeps whatever sprite the panel had; the panel opens either
    // way.
    if (const SpriteRef* art = frontend::entry(wapoonReward, count)) frontend::setSprite(rewardWeaponl, *art);
    setActive(rewardPanel, true);
}

// Mirror of showLockedButtons: each of the two sets the same four objects, so going from one rifle
// to another leaves nothing behind from the previous state. An object added to one belongs in the
// other as well.
void WeaponManager::showUnlockedButtons(bool withRewardPanel) {
    if (Button* b = buyBtn.get()) b->gameObject().SetActive(false);
    if (Button* p = playBtn.get()) {
        p->interactable = true;
        p->gameObject().SetActive(true);
    }
    setActive(unlockBtn, false);
    setActive(lockPanel, false);
    if (withRewardPanel) showRewardPanel();
}

void WeaponManager::showLockedButtons() {
    setActive(lockPanel, true);
    if (Button* p = playBtn.get()) {
        p->interactable = false;
        p->gameObject().SetActive(false);
    }
    setActive(unlockBtn, true);
    if (Button* b = buyBtn.get()) b->gameObject().SetActive(true);
}

// Picks the button set from the cached `Unlocked` flag, without reading the settings. After a
// stored key changes, updateLockStatus has to run first.
void WeaponManager::applyButtonState(bool withRewardPanel) {
    const Weapon* w = shown();
    if (!w) return;
    if (w->Unlocked)
        showUnlockedButtons(withRewardPanel);
    else
        showLockedButtons();
}

void WeaponManager::setStatBar(const Ref<GameObject>& bar, int value, int maximum) {
    GameObject* g = bar.get();
    if (!g) return;
    // Every stat's maximum is expected above 0; an all-zero column shows an empty bar.
    if (Image* img = g->GetComponent<Image>())
        img->fillAmount = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
    // The label is expected on the bar's first child; a bar without children, or whose first child
    // has no Text, just goes unlabelled.
    if (!g->children().empty())
        if (Text* label = g->children().front()->GetComponent<Text>()) label->text = statLabel(value, maximum);
}

// ---- start-up and every frame ------------------------------------------------------------------

void WeaponManager::Start() {
    Runtime& rt = runtime();
    StoredSettings& s = rt.settings();
    // Has to come before updateLockStatus below, which copies the stored keys into `Unlocked`.
    s.SetInt(WeaponKeys[0], 1);  // the first rifle is always owned
    setActive(unlockBtn, false);
    // A one-time request to open on the mode panel: the key is put back to 0 here, so the next
    // start shows the main panel again unless something sets it anew.
    if (s.GetInt(keys::OnModeSelection) == 1) {
        rt.log().Log("On Mode Selection");
        setActive(MainPNL, false);
        setActive(ModeSelectionPNL, true);
        s.SetInt(keys::OnModeSelection, 0);
    }
    if (s.GetInt(keys::ModeCompleted) == 1) setActive(completed, true);
    updateLockStatus();
    // Has to come before UpdateStats, which works out the bars and their maxima from these
    // numbers.
    takeStatsFromRifles();
    UpdateStats();
    RefreshScore();
    HighlightWeapon(0);
    // Only the presence of the key counts here; its value is not read.
    if (s.HasKey(keys::Music))
        if (auto* own = GetComponent<AudioSource>()) own->setEnabled(false);
    // The introduction replaces the stat panel at each start until onboardInap has stored this
    // key.
    if (!s.HasKey(keys::OnBoardIn)) {
        setActive(statpanel, false);
        setActive(onBoardin, true);
    }
    // Runs on a single start: the key is stored at once, and later starts skip the block.
    if (!s.HasKey(keys::FirstTimeMode)) {
        rt.log().Log("FirstTimeMode");
        s.SetInt(keys::FirstTimeMode, 1);
        // Automatic playing: the pulse runs whenever the button is on screen, from now on.
        if (GameObject* btn = StoryModebtn.get())
            if (auto* tween = btn->GetComponent<AttentionTween>()) {
                tween->pulses = 0;
                tween->playOnEnable = true;
                tween->Play();
            }
    }
}

// Polled each frame because coins can change without this class being told; TimeReward, for one,
// adds its gift straight to the stored settings.
void WeaponManager::Update() { RefreshScore(); }

// ---- lock state and stats --------------------------------------------------------------------

void WeaponManager::updateLockStatus() {
    Runtime& rt = runtime();
    rt.log().Log("updateLockStatus");
    // The stored keys overwrite whatever `Unlocked` held before, and any value other than 0 counts
    // as owned.
    for (size_t i = 0; i < weapons.size(); ++i) {
        // A rifle past the six keys has no stored key and stays locked.
        const int v = i < WeaponKeys.size() ? rt.settings().GetInt(WeaponKeys[i]) : 0;
        weapons[i].Unlocked = v != 0;
        rt.log().Log("Weapon No" + std::to_string(v));
    }
    // Kept after the loop because the price line depends on the fresh `Unlocked` flags.
    showPrice();
    const Weapon* w = shown();
    if (!w) return;
    if (w->Unlocked) {
        // With FirstTime set, an owned rifle on show also brings up the reward panel; browsing
        // passes false instead and never does.
        showUnlockedButtons(FirstTime);
        rt.log().Log("updateLockStatus If " + std::to_string(count));
    } else {
        showLockedButtons();
        rt.log().Log("updateLockStatus Else");
    }
}

// Replaces the table's own figures with those of the linked rifle, so the bars follow what the
// rifle is set to do. An entry without a linked rifle keeps the figures it came with.
void WeaponManager::takeStatsFromRifles() {
    constexpr float kSecondsPerMinute = 60.0f;
    for (Weapon& w : weapons) {
        const WeaponController* r = w.rifle.get();
        if (!r) continue;
        // Seconds between shots become shots a minute: an interval of 0.1 s gives 60 / 0.1 = 600.
        // An interval of 0 or less gives 0 and avoids the division.
        w.firerate = r->fireInterval > 0 ? static_cast<int>(std::lround(kSecondsPerMinute / r->fireInterval)) : 0;
        w.range = static_cast<int>(std::lround(r->range));
        w.MagazineSize = r->magazineSize;
        w.damage = static_cast<int>(std::lround(r->damage));
    }
}

void WeaponManager::UpdateStats() {
    HideAllModels();
    Weapon* w = shown();
    if (!w) return;
    setActive(w->Model, true);
    frontend::setText(NameTxt, w->name);
    // Each bar is measured against the best rifle in the table, not a fixed scale. With damages of
    // 20, 35 and 50 the bars fill to 0.4, 0.7 and 1, so one stronger rifle shortens all the
    // others.
    int maxFire = 0, maxRange = 0, maxMag = 0, maxDamage = 0;
    for (const Weapon& x : weapons) {
        maxFire = std::max(maxFire, x.firerate);
        maxRange = std::max(maxRange, x.range);
        maxMag = std::max(maxMag, x.MagazineSize);
        maxDamage = std::max(maxDamage, x.damage);
    }
    setStatBar(FireRateImg, w->firerate, maxFire);
    setStatBar(RangeImg, w->range, maxRange);
    setStatBar(MagazineImg, w->MagazineSize, maxMag);
    setStatBar(DamageImg, w->damage, maxDamage);
    showPrice();
    frontend::setSprite(nameImage, w->nameSprite);
}

void WeaponManager::showPrice() {
    const Weapon* w = shown();
    if (!w) return;
    // An owned rifle has no price left to pay: it reads as owned, or as the one carried.
    const bool carried = runtime().settings().GetInt(keys::SelectedWeapon) == count;
    frontend::setText(priceTxt, !w->Unlocked ? std::to_string(w->price) : carried ? "SELECTED" : "OWNED");
    setActive(priceIcon, !w->Unlocked);
}

// ---- browsing -------------------------------------------------------------------------------

void WeaponManager::NextWeapon() {
    PlayButtonClickSound();
    HideAllModels();
    if (weapons.empty()) return;
    // Wraps at the end: with six rifles, 4 goes to 5 and 5 goes to 0. The empty table has already
    // returned, so position 0 exists.
    count = count + 1 >= static_cast<int>(weapons.size()) ? 0 : count + 1;
    UpdateStats();
    markShown();
    // A locked rifle hides the play button however it was reached, as a tab or the start does.
    applyButtonState(false);
}

void WeaponManager::PreviousWeapon() {
    PlayButtonClickSound();
    HideAllModels();
    if (weapons.empty()) return;
    // Wraps the other way: with six rifles, 0 goes to 5.
    count = count <= 0 ? static_cast<int>(weapons.size()) - 1 : count - 1;
    UpdateStats();
    markShown();
    applyButtonState(false);
}

void WeaponManager::markShown() {
    // The tab under the rifle on show is the one underlined, whether it was reached by its tab
    // or by the arrows.
    for (const Ref<GameObject>& marker : SelectedGun) setActive(marker, false);
    if (const Ref<GameObject>* marker = frontend::entry(SelectedGun, count)) setActive(*marker, true);
}

// The check comes before `count` is changed, so a wrong position leaves the current rifle and its
// view as they were.
void WeaponManager::ChooseWeapon(int id) {
    if (!validRifle(id, "ChooseWeapon")) return;
    count = id;
    UpdateStats();
    if (const Ref<GameObject>* gun = frontend::entry(Guns, id))
        if (GameObject* g = gun->get()) g->transform().setEulerAngles(displayPose(id));
    markShown();
    applyButtonState(false);
}

// Changes only the models and the tab markers. `count` stays as it is, so the price, the buttons,
// BuyWeapon and play still refer to the rifle browsed before; ChooseWeapon is the method that
// moves the selection.
void WeaponManager::HighlightWeapon(int id) {
    PlayButtonClickSound();
    if (!validRifle(id, "HighlightWeapon")) return;
    HideAllModels();
    for (const Ref<GameObject>& marker : SelectedGun) setActive(marker, false);
    setModelActive(id, true);
    if (const Ref<GameObject>* marker = frontend::entry(SelectedGun, id)) setActive(*marker, true);
    // The loop indexes both scale lists by rifle, so each needs exactly one entry per weapon. If
    // either length differs, scaling and animation are skipped altogether, while the model and
    // marker set above remain.
    if (normalScales.empty() || normalScales.size() != weapons.size() || bigScales.size() != weapons.size()) return;
    for (size_t i = 0; i < weapons.size(); ++i) {
        GameObject* model = weapons[i].Model.get();
        if (!model) continue;
        const bool picked = static_cast<int>(i) == id;
        if (auto* anim = model->GetComponent<Animator>()) anim->SetBool("select1", picked);
        model->transform().localScale = picked ? bigScales[i] : normalScales[i];
    }
}

// ---- buying and unlocking ------------------------------------------------------------------

bool WeaponManager::unlockShown() {
    // The position must exist in both the table and the key list, hence the smaller of the two
    // sizes. The result tells BuyWeapon whether it may charge.
    if (count < 0 || static_cast<size_t>(count) >= std::min(weapons.size(), WeaponKeys.size())) {
        runtime().log().Log("WeaponManager: rifle " + std::to_string(count) + " has no stored key to unlock");
        return false;
    }
    runtime().settings().SetInt(WeaponKeys[static_cast<size_t>(count)], 1);
    return true;
}

void WeaponManager::BuyWeapon() {
    PlayButtonClickSound();
    StoredSettings& s = runtime().settings();
    const int balance = stored::coins(s);
    HideAllModels();
    Weapon* w = shown();
    if (!w) return;
    // A balance equal to the price is enough: 300 coins buy a rifle priced 300, and 299 open the
    // failure panel.
    if (balance < w->price) {
        // The models stay hidden until a panel button brings them back.
        setActive(BuyfailedPanel, true);
        return;
    }
    // The key is stored before any coins are taken, so a rifle that cannot be recorded as owned
    // costs nothing.
    if (!unlockShown()) return;
    stored::addCoins(s, -w->price);
    // Reloads `Unlocked` from the key just written, which swaps the buy button for the play button
    // and the price for its owned text. `w` stays valid, since the table is not resized.
    updateLockStatus();
    RefreshScore();
    setActive(w->Model, true);
    showRewardPanel();
}

// Unlocks the rifle at `count` without touching the coin balance, then closes the failure panel
// and brings back the model that BuyWeapon had hidden.
void WeaponManager::unlockWeaponByWatchingAdd() {
    PlayButtonClickSound();
    unlockShown();
    updateLockStatus();
    RefreshScore();
    setActive(BuyfailedPanel, false);
    ShowAllModels();
}

// Closes the given panel and turns the browsed model on again, which a failed purchase leaves
// hidden. OkFalsi does the same but first hides every other model.
void WeaponManager::CancelPanel(GameObject* panel) {
    PlayButtonClickSound();
    if (panel) panel->SetActive(false);
    setModelActive(count, true);
}

void WeaponManager::OkFalsi(GameObject* panel) {
    PlayButtonClickSound();
    if (panel) panel->SetActive(false);
    ShowAllModels();
}

void WeaponManager::Buy(GameObject*) { PlayButtonClickSound(); }

// ---- choosing and modes --------------------------------------------------------------------

void WeaponManager::play() {
    StoredSettings& s = runtime().settings();
    // The rifle on show is the one carried, the first use included: a player who picked an
    // owned rifle expects it in the mission. Only a rifle not owned falls back to the first.
    const Weapon* w = shown();
    // If the rifle at position 3 is still locked, `count` becomes 0 and the first rifle, whose key
    // Start always sets, is stored as the choice.
    if (!w || !w->Unlocked) count = 0;
    s.SetInt(keys::SelectedWeapon, count);
    // Follows the write above so that the line can read SELECTED for the rifle just stored.
    showPrice();
    PlayButtonClickSound();
    s.SetInt(keys::Playone, 1);
    setActive(MainPNL, false);
    setActive(ModeSelectionPNL, true);
    AnalyticsEvents::weaponSelected(runtime(), count);
    // The advert is optional: without a live manager, the mode panel simply opens with no advert.
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ShowInterstitial();
}

void WeaponManager::StoryMode() {
    PlayButtonClickSound();
    StoredSettings& s = runtime().settings();
    // The two mode keys are written as a pair, one 1 and the other 0, so an earlier choice cannot
    // linger. Both are stored before the scene load is requested.
    s.SetInt(keys::StoryMode, 1);
    s.SetInt(keys::LevelMode, 0);
    runtime().LoadScene("Loading");
    AnalyticsEvents::storyModeChosen(runtime());
}

void WeaponManager::LevelMode() {
    PlayButtonClickSound();
    StoredSettings& s = runtime().settings();
    // The reverse pair of StoryMode, again stored ahead of the load request.
    s.SetInt(keys::LevelMode, 1);
    s.SetInt(keys::StoryMode, 0);
    runtime().LoadScene("VirirLevelScene");
    AnalyticsEvents::levelModeChosen(runtime());
}

void WeaponManager::ofModeSelection() {
    PlayButtonClickSound();
    setActive(MainPNL, true);
    setActive(ModeSelectionPNL, false);
}

void WeaponManager::back() { runtime().LoadScene("MainMenu"); }

// Stores the key that Start looks for, so later starts leave the stat panel alone and no longer
// open the introduction.
void WeaponManager::onboardInap() { runtime().settings().SetInt(keys::OnBoardIn, 1); }

void WeaponManager::Vexmoor() {
    // An address left empty in the scene makes the button do nothing.
    if (!VexmoorURL.empty()) runtime().platform().OpenURL(VexmoorURL);
}

void WeaponManager::Stornhelm() {
    if (!StornhelmURL.empty()) runtime().platform().OpenURL(StornhelmURL);
}

}  // namespace scope
