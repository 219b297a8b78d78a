/*
 * Runs the in-level menus by switching scene objects on and off and passing decisions on to the
 * LevelManager and the InputState. Start closes the popups and looks up the click sound, the coin
 * label and two objects borrowed from the LevelManager, which later handlers rely on. Update keeps
 * the coin label current. The other handlers are registered as named operations in describe.
 * Pausing and stopping are only requested from the input state on the player rig, while moving on
 * to another mission is left to the LevelManager on the same object.
 */
#include "mission/GuiFunctions.h"

#include "kit/InputState.h"
#include "mission/LevelMission.h"
#include "mission/MissionScene.h"
#include "mission/SoundContainer.h"
#include "mission/level_manager.h"
#include "platform/media/AudioSource.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(GuiFunctions);
using namespace sceneops;

void GuiFunctions::describe(TypeBuilder<GuiFunctions>& t) {
    t.field("canvas", &GuiFunctions::canvas)
        .field("panel", &GuiFunctions::panel)
        .field("pausePopUp", &GuiFunctions::pausePopUp)
        .field("InfoPopUp", &GuiFunctions::InfoPopUp)
        .field("successPopUp", &GuiFunctions::successPopUp)
        .field("rateUsPopUp", &GuiFunctions::rateUsPopUp)
        .field("failPopUp", &GuiFunctions::failPopUp)
        .field("fpsPlayer", &GuiFunctions::fpsPlayer)
        .field("ScorePanel", &GuiFunctions::ScorePanel)
        .field("questInfoPanel", &GuiFunctions::questInfoPanel)
        .field("failWithSkipPopUp", &GuiFunctions::failWithSkipPopUp)
        .field("delayForPopUps", &GuiFunctions::delayForPopUps).unit("s").atLeast(0);
    t.op("openCloseTargetPanel", &GuiFunctions::openCloseTargetPanel)
        .op("hideGUI", &GuiFunctions::hideGUI)
        .op("showGUI", &GuiFunctions::showGUI)
        .op("Pause", &GuiFunctions::Pause)
        .op("Home", &GuiFunctions::Home)
        .op("skipLevel", &GuiFunctions::skipLevel)
        .op("RateUs", &GuiFunctions::RateUs)
        .op("Restart", &GuiFunctions::Restart)
        .op("Resume", &GuiFunctions::Resume)
        .op("zoom", &GuiFunctions::zoom)
        .op("OnPause", &GuiFunctions::OnPause)
        .op("OnSuccess", &GuiFunctions::OnSuccess)
        .op("OnFailed", &GuiFunctions::OnFailed)
        .op("nextLevel", &GuiFunctions::nextLevel)
        .op("panelAnimOnStart", &GuiFunctions::panelAnimOnStart)
        .op("showLevelInfo", &GuiFunctions::showLevelInfo)
        .op("hideLevelInfo", &GuiFunctions::hideLevelInfo)
        .op("OpenInfoPanel", &GuiFunctions::OpenInfoPanel)
        .op("close", &GuiFunctions::close);
}

// Popups are closed first, whether or not a LevelManager is present. The two references are copied
// once here for hideLevelInfo; without a LevelManager they stay empty and that method only closes
// its popup.
void GuiFunctions::Start() {
    initialSettings();
    if (LevelManager* lm = levelManager()) {
        cfpp = lm->cfpp;
        mainCanvas = lm->mainCanvas;
    }
}

// The label is rewritten from the stored coin count on each update, so a change in the store shows
// up without anyone having to announce it.
void GuiFunctions::Update() {
    if (GameObject* coins = Score.get())
        setText(coins, std::to_string(stored::coins(runtime().settings())));
}

// InfoPopUp is left out on purpose of no other step here: it keeps the state the scene gave it
// until showLevelInfo or hideLevelInfo switches it.
void GuiFunctions::initialSettings() {
    setActive(pausePopUp, false);
    setActive(successPopUp, false);
    setActive(failPopUp, false);
    setActive(questInfoPanel, false);
    setActive(rateUsPopUp, false);
    setActive(failWithSkipPopUp, false);
    if (auto* sounds = GetComponent<SoundContainer>()) buttonSound = sounds->buttonSound;
    // The coin label is looked for under the first child of ScorePanel, so the order of the
    // children matters. With no panel or no children Score is null and Update writes nothing.
    GameObject* coins = ScorePanel.get();
    Score = coins && !coins->children().empty() ? coins->children().front() : nullptr;
}

void GuiFunctions::playButtonSound() {
    if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(buttonSound, 1.0f);
}

// Looked up afresh at each call and null when the rig or its InputState is absent, so callers must
// test the result.
InputState* GuiFunctions::inputState() const {
    GameObject* rig = fpsPlayer.get();
    return rig ? rig->GetComponent<InputState>() : nullptr;
}

LevelManager* GuiFunctions::levelManager() const { return GetComponent<LevelManager>(); }

// ---- target panel --------------------------------------------------------------------------------

void GuiFunctions::openCloseTargetPanel() { targetTab.toggle(panel); }

// The routine works on the same targetTab that openCloseTargetPanel toggles, so the opening
// animation and later taps share one tab state.
void GuiFunctions::panelAnimOnStart() { StartRoutine(targetTab.showOnStart(panel)); }

// ---- HUD ----------------------------------------------------------------------------------------

void GuiFunctions::hideGUI() {
    // The touch controls are read from the in-level controller at each call.
    if (LevelManager* lm = levelManager()) setActive(lm->cfpp, false);
    // Switches the object that carries the canvas, not just the Canvas component as
    // setCanvasEnabled would do.
    if (Canvas* c = canvas.get()) c->gameObject().SetActive(false);
}

void GuiFunctions::showGUI() {
    if (LevelManager* lm = levelManager()) setActive(lm->cfpp, true);
    if (Canvas* c = canvas.get()) c->gameObject().SetActive(true);
}

void GuiFunctions::zoom() {
    if (InputState* in = inputState()) in->zoom = true;
}

// ---- pause --------------------------------------------------------------------------------------

// The input state answers the pause request by calling the in-level controller's OnPause.
void GuiFunctions::Pause() {
    playButtonSound();
    if (InputState* in = inputState()) in->RequestPause();
}

// Sends the same request as Pause. Neither method touches the popup or the paused flag; both
// change in OnPause.
void GuiFunctions::Resume() {
    playButtonSound();
    if (InputState* in = inputState()) in->RequestPause();
}

// Works as a toggle: paused starts false, matching the popup closed by initialSettings, so the
// first call opens the popup and the second closes it. Flag and popup must change together, or the
// next call would do the reverse of what the player sees.
void GuiFunctions::OnPause() {
    playButtonSound();
    if (paused) {
        runtime().log().Log("PLAY");
        setActive(pausePopUp, false);
        paused = false;
    } else {
        runtime().log().Log("PAUSED");
        setActive(pausePopUp, true);
        paused = true;
    }
}

// ---- leaving the level ---------------------------------------------------------------------------

void GuiFunctions::Home() {
    playButtonSound();
    runtime().LoadScene("MainMenu");
}

void GuiFunctions::Restart() {
    playButtonSound();
    runtime().LoadScene("Loading");
}

void GuiFunctions::nextLevel() {
    if (LevelManager* lm = levelManager()) lm->openNextLevel();
}

// Goes through questProgression, whereas nextLevel calls openNextLevel; the two are separate paths
// in the LevelManager.
void GuiFunctions::skipLevel() {
    if (LevelManager* lm = levelManager()) lm->questProgression();
}

void GuiFunctions::RateUs() {
    setActive(rateUsPopUp, false);
    nextLevel();
}

// ---- outcome popups -----------------------------------------------------------------------------

void GuiFunctions::OnSuccess() {
    setActive(successPopUp, true);
    if (InputState* in = inputState()) in->RequestStop();
}

// SkipCounter is static, so it outlives this component and keeps counting when the scene is loaded
// again. From 0, the first failure makes it 1 and shows failPopUp; the second makes it 2, shows
// the popup with the skip offer and sets it back to 0, so the third counts as a first again.
// OnSuccess leaves the count alone.
void GuiFunctions::OnFailed() {
    SkipCounter += 1;
    if (InputState* in = inputState()) in->RequestStop();
    if (SkipCounter == 2) {
        setActive(failWithSkipPopUp, true);
        SkipCounter = 0;
    } else {
        setActive(failPopUp, true);
    }
}

// ---- statement and info panels ------------------------------------------------------------------

void GuiFunctions::showLevelInfo(std::string mission) {
    setActive(InfoPopUp, true);
    // The text goes to the first label found on the popup or below it, so a label placed ahead of
    // it in the popup would receive the statement instead.
    setText(objectOf(InfoPopUp), mission);
}

void GuiFunctions::hideLevelInfo() {
    setActive(InfoPopUp, false);
    // Brings back the touch controls and the HUD if they were switched off while the statement was
    // showing; objects already active are left untouched.
    if (GameObject* c = cfpp.get(); c && !c->activeSelf()) c->SetActive(true);
    if (GameObject* c = mainCanvas.get(); c && !c->activeSelf()) c->SetActive(true);
}

void GuiFunctions::OpenInfoPanel() {
    setActive(questInfoPanel, true);
    // The statement is that of the last entry setQuest accepted. Before any selection, or without
    // a catalogue, the panel's label is emptied.
    LevelMission* catalogue = GetComponent<LevelMission>();
    setText(questInfoPanel.get(), catalogue ? catalogue->getStatement() : std::string());
}

void GuiFunctions::close(GameObject* target) {
    if (target) target->SetActive(false);
}

}  // namespace scope
