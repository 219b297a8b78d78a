// Mission control's outcome: kills, escapes and an empty magazine against the objectives, the
// special attack, the success and failure sequences, and moving on to the next mission.
#include <array>
#include <string_view>

#include "kit/InputState.h"
#include "mission/CombatLink.h"
#include "mission/LevelMission.h"
#include "mission/MissionScene.h"
#include "mission/SoundContainer.h"
#include "mission/level_manager.h"
#include "state/CLProgress.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
using namespace sceneops;

namespace {

// White space as the regular-expression class \s knows it: ASCII blanks and the Unicode
// space separators, line and paragraph separators (UTF-8 encoded).
size_t whiteSpaceAt(const std::string& s, size_t i) {
    // The cast to unsigned keeps bytes from 0x80 up positive, so the comparisons with 0xE2 and the
    // ranges below hold where plain char is signed. The result is the length in bytes of the white
    // space at i, or 0 for none; i must lie inside s.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::array<std::string_view, 8> wide = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80"};
    // The view ends with the string, so a multi-byte sequence cut off at the end simply fails to
    // match instead of being read past the end.
    std::string_view rest(s.data() + i, s.size() - i);
    for (std::string_view w : wide)
        if (rest.starts_with(w)) return w.size();
    // U+2000 to U+200A, the typographic spaces.
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8A)
        return 3;
    return 0;
}

// Copies byte by byte and drops what whiteSpaceAt recognises: "Red Guard" becomes "RedGuard".
// Other multi-byte characters survive whole, because the wide patterns begin with lead bytes and
// so cannot match in the middle of a character.
std::string withoutWhiteSpace(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (size_t n = whiteSpaceAt(s, i)) {
            i += n;
            continue;
        }
        out.push_back(s[i++]);
    }
    return out;
}

}  // namespace

// ---- reports from combat and the world ---------------------------------------------------

void LevelManager::targetKilled(std::string targetName) {
    // Only the reported name is stripped, so an objective has to be listed without white space to
    // match.
    const std::string name = withoutWhiteSpace(targetName);
    StoredSettings& store = runtime().settings();
    // The pay comes before the objective test, so a wrong target earns it too. killsPaid_ has to
    // rise with each payment, since rewardBreakdown multiplies it by the same 100.
    stored::addCoins(store, 100);
    killsPaid_ += 1;
    // A restricted mission fails when the kill counted for no objective with kills left. The
    // test runs once per kill: tested per objective, a kill that counts for one objective
    // would still fail the mission against every other one.
    bool counted = false;
    std::vector<std::string>& names = *target;
    std::vector<std::int32_t>& counts = *Amount;
    for (size_t i = 0; i < names.size(); ++i) {
        // The index test covers a shorter count list, and the last condition keeps a count from
        // going below zero. The loop runs on after a match: if a name is listed twice, one kill
        // lowers both entries.
        if (i < counts.size() && name == names[i] && counts[i] >= 1) {
            counts[i] -= 1;
            counted = true;
            DoSpecialAtttack(static_cast<int>(i));
        }
    }
    if (counted) showTargets();  // the panel shows what is left
    if (!counted && restriction && !won_) {
        failBecause(FailCause::WrongTarget);
        StartRoutine(missionFailed());
        levelFail = true;
    }
}

// Updates the displayed story list only; the win in story mode depends on killcounter. One kill
// uses up one entry, the first of its kind with any left. storyKinds_ and storyLeft_ share an
// index and must be equally long.
void LevelManager::storyTargetDown(const std::string& kind) {
    const std::string name = withoutWhiteSpace(kind);
    for (size_t i = 0; i < storyKinds_.size(); ++i)
        if (storyKinds_[i] == name && storyLeft_[i] > 0) {
            storyLeft_[i] -= 1;
            listTargets(storyKinds_, storyLeft_);
            return;
        }
}

void LevelManager::escapedTarget(std::string targetName) {
    // Once the mission is decided, later escapes change nothing. An escape matters only if the
    // name is among the objectives.
    if (levelFail || won_) return;
    for (const std::string& t : *target) {
        if (t == targetName) {
            failBecause(FailCause::TargetEscaped);
            StartRoutine(missionFailed());
            levelFail = true;
            return;
        }
    }
}

void LevelManager::outOfAmmo() {
    if (levelFail || won_) return;
    failBecause(FailCause::OutOfAmmo);
    StartRoutine(missionFailed());
    levelFail = true;
}

void LevelManager::GameOver() {
    // No test for a win is needed here, as missionFailed returns at once when won_ is set.
    failBecause(FailCause::Compromised);
    StartRoutine(missionFailed());
}

void LevelManager::failBecause(FailCause cause) {
    // The first cause stands. OnFailed reads it a second after the failure, so if time runs out
    // just after a wrong kill, the label still names the wrong kill.
    if (failCause_ == FailCause::None) failCause_ = cause;
}

std::string LevelManager::failReason(FailCause cause) {
    switch (cause) {
        case FailCause::TargetEscaped: return "The target got away.";
        case FailCause::WrongTarget: return "You shot someone who was not a target.";
        case FailCause::OutOfTime: return "Time ran out.";
        case FailCause::OutOfAmmo: return "You ran out of ammunition.";
        case FailCause::PlayerKilled: return "You were killed.";
        case FailCause::Compromised:
        case FailCause::None: break;
    }
    return "Your cover was blown.";
}

// ---- special attack --------------------------------------------------------------------------

void LevelManager::DoSpecialAtttack(int i) {
    // In level mode i is an objective's index; in story mode it is compared with the kill count,
    // so the call with 0 from setStoryQuest applies the attack while killcounter is 0.
    if (levelMode()) {
        log("Do Speacial Attack in Level Mode");
        if (i < 0 || static_cast<size_t>(i) >= Amount->size()) {
            log("LevelManager: no objective " + std::to_string(i) + " for the special attack");
            return;
        }
        const LevelMission* catalogue = mission();
        if (catalogue && !catalogue->specialAttackWanted()) return;  // this mission is fought shot by shot
        // targetKilled has already lowered the count, so this means one target is still to come:
        // an objective of 3 gets the attack on its second kill, when 2 drops to 1.
        if ((*Amount)[static_cast<size_t>(i)] == 1) applySpecialAttack();
    } else if (storyMode()) {
        log("Do Speacial Attack in story Mode");
        if (i == killcounter) applySpecialAttack();
    }
}

void LevelManager::applySpecialAttack() { CombatLink::applySpecialAttack(runtime()); }

// ---- success ---------------------------------------------------------------------------------------

void LevelManager::successed() {
    // Marking the win first stops the countdown and shuts out failures while the success sequence
    // is still waiting.
    missionWon();
    if (levelID >= 0 && levelID < kLevelCount) StartRoutine(missionSuccess());
    clearZoomAfterShot();
}

void LevelManager::missionWon() {
    won_ = true;
    allowTimer = false;
}

Routine LevelManager::missionSuccess() {
    // A negative result means that this quest has no arrow to hide.
    const int hidden = successArrow(questId);
    if (hidden >= 0)
        if (GameObject* a = entry(arrow, hidden, "arrow")) a->SetActive(false);
    co_await wait(0.5);
    if (auto* sounds = GetComponent<SoundContainer>())
        if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(sounds->successSound, 1.0f);
    setActive(SuccessImg, true);
    co_await wait(4.0);
    OnSuccess();
}

// Splits the balance's change since Start. With 1000 coins at the start, 1750 now, 3 kills and a
// mission reward of 400, earned is 750, kill pay 300 and the remaining 50 are bounties. A part
// that is not positive gets no line; the total is always shown.
std::string LevelManager::rewardBreakdown() const {
    const std::int32_t earned = stored::coins(runtime().settings()) - coinsAtStart_;  // both 0..INT_MAX
    const std::int32_t killPay = killsPaid_ * 100;
    // The rest: the NPCs' own rewards and coins found in the level.
    const std::int32_t bounties = earned - killPay - missionReward_;
    std::string text;
    auto line = [&text](const std::string& l) { text += (text.empty() ? "" : "\n") + l; };
    if (killsPaid_ > 0)
        line("Kills: " + std::to_string(killsPaid_) + " x 100 = " + std::to_string(killPay) + " coins");
    if (missionReward_ > 0) line("Mission reward: " + std::to_string(missionReward_) + " coins");
    if (bounties > 0) line("Bounties and finds: " + std::to_string(bounties) + " coins");
    line("Total: " + std::to_string(earned) + " coins");
    return text;
}

void LevelManager::OnSuccess() {
    setText(rewardLabel.get(), rewardBreakdown());
    // The "target down" banner has had its 4 s; the popup takes its place.
    setActive(SuccessImg, false);
    hideGUI();
    setActive(successPopUp, true);
    showMRec();
    if (InputState* in = inputState()) in->RequestStop();
    sendLevelEvent("Success_Level_No");
}

void LevelManager::successPopup() {
    StoredSettings& store = runtime().settings();
    stored::addCoins(store, 400);
    // The reward must be both paid and recorded before the text is built, or the 400 would be
    // missing from the total or be listed as bounties.
    missionReward_ += 400;
    setText(rewardLabel.get(), rewardBreakdown());
    showMRec();
    setActive(successPopUp, true);
}

// ---- failure ---------------------------------------------------------------------------------------

Routine LevelManager::missionFailed() {
    // Covers callers that do not test won_ themselves, such as GameOver.
    if (won_) co_return;
    setActive(cfpp, false);
    co_await wait(1.0);
    if (auto* sounds = GetComponent<SoundContainer>())
        if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(sounds->failSound, 1.0f);
    OnFailed();
}

void LevelManager::OnFailed() {
    for (const Ref<GameObject>& label : failReasonLabels) setText(label.get(), failReason(failCause_));
    SkipCounter += 1;
    hideGUI();
    if (InputState* in = inputState()) in->RequestStop();
    // In level mode a count of 1 opens the plain popup; a count of 2 opens the one with the skip
    // offer and starts again from 0.
    if (levelMode() && SkipCounter > 1) {
        setActive(failWithSkipPopUp, true);
        SkipCounter = 0;
    } else {
        setActive(failPopUp, true);
    }
    showMRec();
    sendLevelEvent("Fail_Level_No");
}

// ---- moving on ---------------------------------------------------------------------------------------

void LevelManager::questProgression() {
    // The quest has to be stored before the load, because Start reads it back from the settings.
    advanceQuest();
    runtime().LoadScene("VirirLevelScene");
}

void LevelManager::advanceQuest() {
    LevelMission* catalogue = mission();
    const int entries = catalogue ? static_cast<int>(catalogue->levels.size()) : 0;
    // Stops at the last entry: with 10 levels, 8 becomes 9 and 9 stays 9. Without a catalogue
    // entries is 0, and the quest stays where it is.
    if (questId < entries - 1) {
        // Progress is given the quest just finished, so this call must precede the increment.
        if (auto* progress = GetComponent<CLProgress>()) progress->updateLevel(std::string(keys::Quest), questId);
        questId += 1;
    }
    runtime().settings().SetInt(keys::Quest, questId);
}

void LevelManager::openNextLevel() { questProgression(); }
void LevelManager::startNext() { questProgression(); }

}  // namespace scope
